// Compiling and running a small generated kernel on the test device.
#pragma once

#include <CL/cl.h>

#include <string>
#include <vector>

#include "common/ocl_test_env.h"

// Builds `source` and returns its kernel `name`; on failure returns null and
// fills `log` with the build log.
cl_kernel buildTestKernel(const OclTestEnv* env, const std::string& source, const char* name,
                          std::string* log);

// Does the device offer double precision?
bool deviceHasDouble(const OclTestEnv* env);
// Does the device offer half precision (cl_khr_fp16)?
bool deviceHasHalf(const OclTestEnv* env);

// A device buffer filled from (or sized like) a host vector, released at scope end.
class DeviceBuffer {
public:
    DeviceBuffer(const OclTestEnv* env, const void* data, size_t bytes);
    ~DeviceBuffer();
    DeviceBuffer(const DeviceBuffer&) = delete;
    DeviceBuffer& operator=(const DeviceBuffer&) = delete;
    cl_mem get() const { return mem_; }
    bool read(void* data, size_t bytes) const;

private:
    const OclTestEnv* env_;
    cl_mem mem_;
};

// Sets the buffers as arguments 0, 1, ... and runs `globalSize` work items;
// releases the kernel and its program.
bool runTestKernel(const OclTestEnv* env, cl_kernel kernel, const std::vector<const DeviceBuffer*>& args,
                   size_t globalSize);
