/*
 * Turns a result code into text by searching the suite's own small table first and handing other
 * codes to the library's resultCodeText.
 */
#include "suite_result_codes.h"

namespace {

struct SuiteCodeText {
    ResultCode code;
    const char* text;
};

// A suite code added without a row here falls through to the library's text.
const SuiteCodeText kSuiteCodeTexts[] = {
    {kResultImageFileMissing, "image file missing"},
    {kResultImageFileNotWritten, "image file cannot be written"},
    {kResultGetPlatformsFailed, "clGetPlatformIDs failed"},
    {kResultGetDevicesFailed, "clGetDeviceIDs failed"},
    {kResultCreateContextFailed, "clCreateContext failed"},
    {kResultListDeviceInfoFailed, "clGetDeviceInfo failed while listing devices"},
};

}  // namespace

const char* suiteResultText(ResultCode code) {
    for (const SuiteCodeText& row : kSuiteCodeTexts)
        if (row.code == code) return row.text;
    return resultCodeText(code);
}
