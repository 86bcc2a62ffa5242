#include "build/program_build.h"

ResultCode buildKernelProgram(TransformApp* app, AxisUpload* upload) {
    (void)app;
    (void)upload;
    return 0;
}
