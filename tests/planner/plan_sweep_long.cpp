// Long sweep: every vendor row and precision over all lengths to 65536.
#include "planner/plan_sweep.h"

using namespace spekt::internal;

namespace {

using namespace plannertest;

TEST(PlanSweepLong, EveryVendorRowAndPrecision) {
    const SweepPrecision precisions[] = {{"single", false, false}, {"double", true, false}, {"double-double", false, true}};
    for (const DeviceRow& device : vendorRows())
        for (const SweepPrecision& precision : precisions)
            for (uint64_t n = 2; n <= 65536; n++) {
                checkLength(device, precision, n);
                if (HasFatalFailure()) return;
            }
}

}  // namespace
