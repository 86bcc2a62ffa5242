// Fixture for device tests that build one application on the shared test device: skips when
// no OpenCL device exists, hands out the device, context and queue, and destroys the
// application after each test (harmless when it was never created).
#pragma once

#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "spekt/spekt.h"

class DeviceAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = oclTestEnv();
        if (env == nullptr) GTEST_SKIP() << kNoDeviceSkip;
        device = env->device;
        context = env->context;
        queue = env->queue;
    }
    void TearDown() override { destroyTransformApp(&app); }

    const OclTestEnv* env = nullptr;
    cl_device_id device = nullptr;
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;
    TransformApp app{};
};
