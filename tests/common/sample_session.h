// Tests of the samples on the shared test device: a GpuSession holding its handles, as runSample
// gives one to a sample. Derived fixtures call SampleSessionTest::SetUp() first and return when
// IsSkipped().
#pragma once

#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "gpu_session.h"

class SampleSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = oclTestEnv();
        if (env == nullptr) GTEST_SKIP() << kNoDeviceSkip;
        session.platform = env->platform;
        session.device = env->device;
        session.context = env->context;
        session.queue = env->queue;
    }

    const OclTestEnv* env = nullptr;
    GpuSession session{};
};
