/*
 * Finds an OpenCL device and builds one context and queue on it at the first request, then hands
 * the same environment to every caller. A failed attempt is remembered as well, so later calls
 * return null without trying again.
 */
#include "common/ocl_test_env.h"

#include <vector>

namespace {

// First device of the first platform that reports at least one; platforms whose device query
// fails (a stale ICD entry) are passed over.
bool findFirstDevice(cl_platform_id* platformOut, cl_device_id* deviceOut) {
    cl_uint platformCount = 0;
    if (clGetPlatformIDs(0, nullptr, &platformCount) != CL_SUCCESS || platformCount == 0) return false;
    std::vector<cl_platform_id> platforms(platformCount);
    if (clGetPlatformIDs(platformCount, platforms.data(), nullptr) != CL_SUCCESS) return false;
    for (cl_platform_id platform : platforms) {
        cl_uint deviceCount = 0;
        if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 0, nullptr, &deviceCount) != CL_SUCCESS) continue;
        if (deviceCount == 0) continue;
        cl_device_id device = nullptr;
        // Asks for one device only, which is enough even if the platform counted more.
        if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 1, &device, nullptr) != CL_SUCCESS) continue;
        *platformOut = platform;
        *deviceOut = device;
        return true;
    }
    return false;
}

// Fills the environment step by step and returns false at the first failure. A context whose queue
// could not be created is released again.
bool createEnv(OclTestEnv* env) {
    if (!findFirstDevice(&env->platform, &env->device)) return false;
    cl_int err = CL_SUCCESS;
    env->context = clCreateContext(nullptr, 1, &env->device, nullptr, nullptr, &err);
    if (err != CL_SUCCESS) return false;
    env->queue = clCreateCommandQueue(env->context, env->device, 0, &err);
    if (err != CL_SUCCESS) {
        clReleaseContext(env->context);
        return false;
    }
    return true;
}

}  // namespace

const OclTestEnv* oclTestEnv() {
    static OclTestEnv env = {};
    // Static initialisation runs createEnv once, even with concurrent first callers.
    static const bool available = createEnv(&env);
    return available ? &env : nullptr;
}

bool testDeviceIsCpu(const OclTestEnv* env) {
    cl_device_type type = 0;
    // A failed query counts as not a CPU.
    if (clGetDeviceInfo(env->device, CL_DEVICE_TYPE, sizeof(type), &type, nullptr) != CL_SUCCESS) return false;
    return (type & CL_DEVICE_TYPE_CPU) != 0;
}
