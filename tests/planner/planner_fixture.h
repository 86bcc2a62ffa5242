// A configured application on a made-up device (common/fake_device.h), planned the way the
// initialisation plans it, for planner tests without OpenCL hardware.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/fake_device.h"
#include "app/app_lifecycle.h"
#include "app/kernel_generation.h"
#include "core/device_facts.h"
#include "spekt/spekt.h"
#include "codegen/gen_core.h"
#include "planner/axis_planner.h"
#include "planner/kernel_setup.h"
#include "core/rader_prime.h"
#include "planner/upload_decomposition.h"

using namespace spekt::internal;

namespace plannertest {

// One configured application and its direction plans, planned the way the
// initialisation plans them (inverse plan first, every axis with the retry
// without Rader's algorithm after 3002) but without setting up kernels.
struct PlannedApp : ConfiguredApp {
    DirectionPlan* plans[2] = {nullptr, nullptr};  // [0] inverse (planned first), [1] forward

    PlannedApp(const TransformConfig& c, const DeviceRow& device) : ConfiguredApp(c, fakeFacts(device)) {}
    PlannedApp(const TransformConfig& c, const DeviceFacts& facts) : ConfiguredApp(c, facts) {}
    ~PlannedApp() {
        for (DirectionPlan* p : plans) {
            if (p == nullptr) continue;
            for (int a = 0; a < 4; a++)
                for (int u = 0; u < 4; u++) {
                    planner::releaseRaderRecords(&p->uploads[a][u].state);
                    planner::releaseRaderRecords(&p->secondUploads[a][u].state);
                    releaseCoreValues(&p->uploads[a][u].state);
                    releaseCoreValues(&p->secondUploads[a][u].state);
                }
            releaseCoreValues(&p->extraUpload.state);
            free(p);
        }
    }

    // Plans one axis with the retry of the initialisation.
    ResultCode planWithRetry(DirectionPlan* plan, uint64_t axis) { return planAxisWithRetry(&app, plan, axis); }

    // Plans every axis of plan slot `which`; returns the first failure.
    ResultCode planAll(int which) {
        if (result != 0) return result;
        if (plans[which] == nullptr) plans[which] = (DirectionPlan*)calloc(1, sizeof(DirectionPlan));
        for (uint64_t a = 0; a < app.configuration.dimensionCount; a++) {
            ResultCode r = planWithRetry(plans[which], a);
            if (r != 0) return r;
        }
        return 0;
    }

    // Copies the first chain of every Bluestein axis with several uploads
    // into the second chain, as the initialisation does after planning.
    void copySecondChains(int which) {
        DirectionPlan* p = plans[which];
        for (uint64_t a = 0; a < app.configuration.dimensionCount; a++) {
            if (!app.usesBluestein[a] || p->uploadCount[a] < 2) continue;
            for (uint64_t u = 0; u < p->uploadCount[a]; u++) {
                p->secondUploads[a][u] = p->uploads[a][u];
                KernelGenState& st = p->secondUploads[a][u].state;
                if (st.raderCount == 0) continue;
                RaderPrime* copy = (RaderPrime*)calloc((size_t)st.raderCount, sizeof(RaderPrime));
                memcpy(copy, st.raderRecords, (size_t)st.raderCount * sizeof(RaderPrime));
                st.raderRecords = copy;
            }
        }
    }

    // Plans slot `which` and runs the parameter steps of every kernel, in
    // the initialisation's order; returns the first planning failure.
    ResultCode planAndSetUp(int which) {
        ResultCode r = planAll(which);
        if (r != 0) return r;
        copySecondChains(which);
        DirectionPlan* p = plans[which];
        int inverse = which == 0;
        int type = 0;
        for (uint64_t a = 0; a < app.configuration.dimensionCount; a++) {
            for (uint64_t u = 0; u < p->uploadCount[a]; u++) {
                setupKernelParameters(&app, p, a, u, inverse, 0, &type);
                types[which][a][u] = type;
            }
            if (app.usesBluestein[a] && p->uploadCount[a] > 1)
                for (uint64_t u = 1; u < p->uploadCount[a]; u++) {
                    setupKernelParameters(&app, p, a, u, inverse, 1, &type);
                    secondTypes[which][a][u] = type;
                }
            if (a == 0 && p->extraRealKernel) setupExtraRealKernelParameters(&app, p, inverse);
        }
        return 0;
    }
    int types[2][4][4] = {};
    int secondTypes[2][4][4] = {};

    DirectionPlan& inverse() { return *plans[0]; }
    DirectionPlan& forward() { return *plans[1]; }
};

inline std::vector<int64_t> stagesOf(const KernelGenState& st) {
    return std::vector<int64_t>(st.stageRadix, st.stageRadix + st.stageCount);
}

inline std::vector<uint64_t> lengthsOf(const DirectionPlan& p, uint64_t axis) {
    return std::vector<uint64_t>(p.uploadLength[axis], p.uploadLength[axis] + p.uploadCount[axis]);
}

}  // namespace plannertest
