#include "result_output.h"

#include <cstdarg>

namespace {

void writeTo(FILE* stream, const char* format, va_list args) {
    vfprintf(stream, format, args);
    // Result files are appended to by separate runs; flushing keeps each line whole on disk even
    // when a later sample crashes the process.
    fflush(stream);
}

bool fileIsOn(uint8_t fileOutput, FILE* resultFile) {
    return fileOutput != 0 && resultFile != nullptr;
}

}  // namespace

void printResultLine(uint8_t fileOutput, FILE* resultFile, const char* format, ...) {
    va_list args;
    if (fileIsOn(fileOutput, resultFile)) {
        va_start(args, format);
        writeTo(resultFile, format, args);
        va_end(args);
    }
    va_start(args, format);
    writeTo(stdout, format, args);
    va_end(args);
}

void printResultFileOnly(uint8_t fileOutput, FILE* resultFile, const char* format, ...) {
    if (!fileIsOn(fileOutput, resultFile)) return;
    va_list args;
    va_start(args, format);
    writeTo(resultFile, format, args);
    va_end(args);
}
