#pragma once
// Turns the generated source text of one kernel (or the next binary entry of
// an application image) into a built cl_program and its cl_kernel.

#include <cstdint>

struct TransformApp;
struct AxisUpload;

namespace spekt::internal {


typedef uint32_t ResultCode;

// Builds upload->program and upload->kernel from upload's code text, or from
// the next kernel entry of the image when the application loads one; that
// entry must carry `identity` (imageEntryIdentity of the kernel's plan, axis,
// upload and kind) and the hash of upload's code text, else the result is
// kResultImageInvalid. With
// saveImage it also keeps a host copy of the program binary in the upload.
// Results: 0, 1 (allocation), 4030 (program creation), 4031 (build or binary
// query; the build log and the source are printed), 4017 (kernel creation).
// On failure the code text is freed; releasing the rest is left to the caller,
// which tears the whole application down.
ResultCode buildKernelProgram(TransformApp* app, AxisUpload* upload, uint64_t identity);

}  // namespace spekt::internal
