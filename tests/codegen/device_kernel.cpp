/*
 * Wraps the OpenCL calls needed to compile a generated kernel, give it buffers, run it and read
 * the results back. A kernel from buildTestKernel goes to runTestKernel together with its
 * DeviceBuffers; that call waits for the queue and gives up the kernel, after which
 * DeviceBuffer::read fetches the output. Failures come back as null or false, and a buffer that
 * could not be created shows up later, when it is bound or read.
 */
#include "device_kernel.h"

#include <cstring>

cl_kernel buildTestKernel(const OclTestEnv* env, const std::string& source, const char* name,
                          std::string* log) {
    const char* text = source.c_str();
    size_t length = source.size();
    cl_int err = CL_SUCCESS;
    cl_program program = clCreateProgramWithSource(env->context, 1, &text, &length, &err);
    if (err != CL_SUCCESS) return nullptr;
    err = clBuildProgram(program, 1, &env->device, "", nullptr, nullptr);
    if (err != CL_SUCCESS) {
        size_t size = 0;
        clGetProgramBuildInfo(program, env->device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size);
        std::string text2(size, '\0');
        clGetProgramBuildInfo(program, env->device, CL_PROGRAM_BUILD_LOG, size, &text2[0], nullptr);
        if (log) *log = text2;
        clReleaseProgram(program);
        return nullptr;
    }
    cl_kernel kernel = clCreateKernel(program, name, &err);
    clReleaseProgram(program);  // the kernel keeps the program alive
    return err == CL_SUCCESS ? kernel : nullptr;
}

bool deviceHasDouble(const OclTestEnv* env) {
    cl_device_fp_config config = 0;
    // config starts at 0, so a query that the device rejects reads as no double support.
    clGetDeviceInfo(env->device, CL_DEVICE_DOUBLE_FP_CONFIG, sizeof config, &config, nullptr);
    return config != 0;
}

bool deviceHasHalf(const OclTestEnv* env) {
    size_t size = 0;
    clGetDeviceInfo(env->device, CL_DEVICE_EXTENSIONS, 0, nullptr, &size);
    std::string extensions(size, '\0');
    clGetDeviceInfo(env->device, CL_DEVICE_EXTENSIONS, size, &extensions[0], nullptr);
    return extensions.find("cl_khr_fp16") != std::string::npos;
}

DeviceBuffer::DeviceBuffer(const OclTestEnv* env, const void* data, size_t bytes) : env_(env), mem_(nullptr) {
    cl_int err = CL_SUCCESS;
    // OpenCL rejects CL_MEM_COPY_HOST_PTR with a null pointer, so the flag is set just for buffers
    // that start with data.
    cl_mem_flags flags = CL_MEM_READ_WRITE | (data != nullptr ? CL_MEM_COPY_HOST_PTR : 0);
    mem_ = clCreateBuffer(env->context, flags, bytes, const_cast<void*>(data), &err);
    if (err != CL_SUCCESS) mem_ = nullptr;
}

DeviceBuffer::~DeviceBuffer() {
    if (mem_ != nullptr) clReleaseMemObject(mem_);
}

bool DeviceBuffer::read(void* data, size_t bytes) const {
    return mem_ != nullptr &&
           clEnqueueReadBuffer(env_->queue, mem_, CL_TRUE, 0, bytes, data, 0, nullptr, nullptr) == CL_SUCCESS;
}

bool runTestKernel(const OclTestEnv* env, cl_kernel kernel, const std::vector<const DeviceBuffer*>& args,
                   size_t globalSize) {
    bool ok = true;
    for (size_t i = 0; i < args.size() && ok; i++) {
        // clSetKernelArg wants the address of the cl_mem handle, hence the local copy.
        cl_mem m = args[i]->get();
        ok = m != nullptr && clSetKernelArg(kernel, static_cast<cl_uint>(i), sizeof m, &m) == CL_SUCCESS;
    }
    ok = ok && clEnqueueNDRangeKernel(env->queue, kernel, 1, nullptr, &globalSize, nullptr, 0, nullptr,
                                      nullptr) == CL_SUCCESS;
    ok = ok && clFinish(env->queue) == CL_SUCCESS;
    // Released after a failure too, so the caller must not use the kernel again and has to build
    // another for a second run.
    clReleaseKernel(kernel);
    return ok;
}
