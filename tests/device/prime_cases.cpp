/*
 * Plans a case on device facts built from its vendor, local memory and group limit instead of the
 * machine's own, and names it for gtest.
 */
#include "prime_cases.h"

#include <cctype>

#include "core/vendor_ids.h"
#include "common/test_name.h"

using namespace spekt::internal;

void expectPrimeCaseMatchesFftw(const PrimeCase& c) {
    DeviceFacts facts = deviceFactsAs(c.vendor, c.localMemory, c.maxGroup);
    const bool normalize = c.normalize;
    RoundErrors e = runRound(c.system, [normalize](TransformConfig& config) { config.normalizeInverse = normalize; }, &facts);
    expectRoundWithinBound(c.system, e);
}

std::string primeCaseName(const ::testing::TestParamInfo<PrimeCase>& info) {
    // Two vendors are told apart here: one that is not AMD's is named intel.
    return testName(describe(info.param.system) + (info.param.vendor == kVendorIdAmd ? " amd" : " intel") +
                    (info.param.normalize ? " normalized" : ""));
}
