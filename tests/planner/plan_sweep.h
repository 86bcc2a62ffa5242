// Invariants every plan must satisfy, checked over sweeps of lengths.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "planner/planner_fixture.h"
#include "planner/planner_math.h"

using namespace spekt::internal;

namespace plannertest {

// Plans a one-axis application of a given length and checks the structure of the plan rather than
// exact values. checkLength builds the configuration, plans slot 0 and hands the inverse plan to
// brokenInvariant, which returns an empty string or the first rule that fails. A broken rule is a
// non-fatal failure, but a planning error asserts and leaves only checkLength, so a sweeping
// caller has to test HasFatalFailure itself.
inline bool isButterflyRadix(int64_t r) { return (r >= 2 && r <= 16) || r == 32; }

// Checks one planned axis; returns a description of the first broken rule.
inline std::string brokenInvariant(const PlannedApp& p, const DirectionPlan& d, uint64_t axis) {
    uint64_t L = d.axisSizes[axis][axis];
    uint64_t U = d.uploadCount[axis];
    if (U < 1 || U > 3) return "upload count " + std::to_string(U);
    uint64_t product = 1;
    for (uint64_t u = 0; u < U; u++) product *= d.uploadLength[axis][u];
    if (product != L) return "upload lengths multiply to " + std::to_string(product);
    for (uint64_t u = 0; u < U; u++) {
        const KernelGenState& st = d.uploads[axis][u].state;
        uint64_t stages = 1;
        for (int64_t s = 0; s < st.stageCount; s++) {
            int64_t r = st.stageRadix[s];
            bool rader = st.stageRader[s] != 0;
            // A Rader stage may have a radix without a butterfly, such as 59, and still counts in
            // the product.
            if (!rader && !isButterflyRadix(r)) return "radix " + std::to_string(r) + " without a butterfly";
            stages *= (uint64_t)r;
        }
        if (stages != d.uploadLength[axis][u]) return "stages of upload " + std::to_string(u) + " multiply to " +
                                                      std::to_string(stages);
        if (st.minRegisters < 2 || st.minRegisters > st.registersPerThread) return "register bounds";
    }
    uint64_t n = p.app.configuration.axisLength[axis];
    // L is the planned length and n the configured one. Bluestein padding needs 2n - 1 points, so
    // n = 47 needs at least 93; with extraRealKernel, n / 2 replaces n.
    if (p.app.usesBluestein[axis] && L < 2 * (d.extraRealKernel ? n / 2 : n) - 1) return "padded length too short";
    return "";
}

inline bool smoothBelow(uint64_t n, uint64_t limit) { return planner::hasOnlyPrimesBelow(n, limit); }

struct SweepPrecision {
    const char* name;
    bool isDouble, isDoubleDouble;
};

// Plans one length on one device; adds a failure with the length when a
// rule is broken or a smooth length is not decomposed.
inline void checkLength(const DeviceRow& device, const SweepPrecision& precision, uint64_t n) {
    TransformConfig c = config1d(n);
    c.precisionDouble = precision.isDouble;
    c.precisionDoubleDouble = precision.isDoubleDouble;
    PlannedApp p(c, device);
    ResultCode r = p.planAll(0);
    uint64_t firstRader = precision.isDoubleDouble ? 11 : 17;
    // A refusal is accepted only if n has a prime factor of firstRader or more: 22 = 2 * 11 may be
    // refused in double-double but not in single precision.
    if (r == kResultNoDecomposition && !smoothBelow(n, firstRader)) return;
    ASSERT_EQ(r, 0u) << device.name << " " << precision.name << " length " << n;
    std::string broken = brokenInvariant(p, p.inverse(), 0);
    EXPECT_EQ(broken, "") << device.name << " " << precision.name << " length " << n;
}

}  // namespace plannertest
