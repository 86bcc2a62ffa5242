// The two direction plans of one application are planned one after the
// other, and the first one's side effects (Bluestein forcing the register
// multiplier limit to 1, the lowered Rader bound, noEvenLengthSplit) can
// make the second decompose an earlier axis differently. This reports, per
// vendor row, axis and upload, whether the two plans' stage lists agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "planner/plan_compare.h"
#include "planner/planner_fixture.h"

using namespace spekt::internal;

namespace {

using namespace plannertest;

struct Shape {
    const char* name;
    TransformConfig config;
};

TransformConfig doubled(TransformConfig c) {
    c.precisionDouble = 1;
    return c;
}

std::vector<Shape> shapes() {
    return {{"1024", config1d(1024)},
            {"8192x107 double", doubled(config2d(8192, 107))},
            {"16384x4099", config2d(16384, 4099)},
            {"47x8192", config2d(47, 8192)},
            {"8192x47 double", doubled(config2d(8192, 47))}};
}

// "same" or "differs" for every upload of every axis (the longer plan's
// uploads count).
std::string report(const PlannedApp& p) {
    std::string out;
    const DirectionPlan* inv = p.plans[0];
    const DirectionPlan* fwd = p.plans[1];
    for (uint64_t a = 0; a < p.app.configuration.dimensionCount; a++) {
        uint64_t count = std::max(inv->uploadCount[a], fwd->uploadCount[a]);
        for (uint64_t u = 0; u < count; u++)
            out += " axis" + std::to_string(a) + "/" + std::to_string(u) +
                   (uploadsDecomposeAlike(inv, fwd, a, u) ? "=same" : "=differs");
    }
    return out;
}

TEST(PlanDifference, StageListsOfTheTwoPlansPerVendorRow) {
    int differing = 0;
    for (const DeviceRow& device : vendorRows()) {
        for (const Shape& shape : shapes()) {
            PlannedApp p(shape.config, device);
            ASSERT_EQ(p.planAll(0), 0u) << device.name << " " << shape.name;
            ASSERT_EQ(p.planAll(1), 0u) << device.name << " " << shape.name;
            std::string line = report(p);
            printf("%-7s %-16s%s\n", device.name, shape.name, line.c_str());
            for (uint64_t a = 0; a < shape.config.dimensionCount; a++)
                if (!axesDecomposeAlike(p.plans[0], p.plans[1], a)) differing++;
            // A plan without Bluestein axes has no side effects to pass on.
            bool anyBluestein = false;
            for (uint64_t a = 0; a < 4; a++) anyBluestein |= p.app.usesBluestein[a] != 0;
            if (!anyBluestein) {
                EXPECT_EQ(line.find("differs"), std::string::npos) << device.name << " " << shape.name;
            }
        }
    }
    EXPECT_GT(differing, 0);
}

TEST(PlanDifference, AmdDoubleExampleSplitsAxisZeroOnlyInTheSecondPlan) {
    // The inverse plan (first) gives axis 0 one kernel with a multiplier of
    // 2; the Bluestein axis 1 then forces the limit to 1, and the forward
    // plan needs two kernels.
    PlannedApp p(doubled(config2d(8192, 107)), vendorRow("amd"));
    ASSERT_EQ(p.planAll(0), 0u);
    ASSERT_EQ(p.planAll(1), 0u);
    EXPECT_EQ(lengthsOf(p.inverse(), 0), std::vector<uint64_t>({8192}));
    EXPECT_EQ(p.inverse().uploads[0][0].state.registerMultiplier, 2);
    EXPECT_EQ(lengthsOf(p.forward(), 0), std::vector<uint64_t>({128, 64}));
    EXPECT_FALSE(axesDecomposeAlike(p.plans[0], p.plans[1], 0));
    EXPECT_TRUE(axesDecomposeAlike(p.plans[0], p.plans[1], 1));
}

}  // namespace
