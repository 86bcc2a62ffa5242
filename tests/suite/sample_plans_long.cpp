// The sweeps' thousands of systems, on the test device and on every vendor row.
#include "suite/sample_plans.h"

namespace sample_plans {
namespace {

INSTANTIATE_TEST_SUITE_P(Sweeps, SamplePlans,
                         ::testing::Combine(::testing::Values("device", "amd", "nvidia", "intel", "other", "apple"),
                                            ::testing::ValuesIn(landedSamples(true))),
                         caseName);

}  // namespace
}  // namespace sample_plans
