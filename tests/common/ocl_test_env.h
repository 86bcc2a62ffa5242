// Shared OpenCL set-up for test programs: the first device of the first platform that has one
// (PoCL on the build machines), one context and one in-order queue, created once per process and
// kept until the process ends, so every test of a program reuses them.
#pragma once

#include <CL/cl.h>

struct OclTestEnv {
    cl_platform_id platform;
    cl_device_id device;
    cl_context context;
    cl_command_queue queue;  // in-order, no properties
};

// Null when no platform offers a device or the context or queue could not be created. The
// handles stay owned by the shared environment: do not release them.
const OclTestEnv* oclTestEnv();

// The environment's device is a CPU device (CL_DEVICE_TYPE), whose plans keep a work-group's
// private values within the CPU bound.
bool testDeviceIsCpu(const OclTestEnv* env);

// Why a test that needs a device was skipped: the skip is reported, never silent.
constexpr const char kNoDeviceSkip[] = "no OpenCL device on this machine";

// Inside a GoogleTest body or SetUp: skip the test when no OpenCL device exists, otherwise declare
// `env`. Fixtures that keep the environment write
//     env = oclTestEnv();
//     if (env == nullptr) GTEST_SKIP() << kNoDeviceSkip;
#define SPEKT_REQUIRE_DEVICE(env)         \
    const OclTestEnv* env = oclTestEnv(); \
    if (env == nullptr) GTEST_SKIP() << kNoDeviceSkip
