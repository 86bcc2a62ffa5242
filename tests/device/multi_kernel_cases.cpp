#include "multi_kernel_cases.h"

#include <cctype>

void applyCase(const MultiKernelCase& c, TransformConfig& config) {
    config.localMemorySize = c.localMemory;
    config.twiddleTableMode = c.twiddleMode;
    config.twiddleTable4Step = c.betweenKernels;
    config.normalizeInverse = c.normalize;
}

std::string describe(const MultiKernelCase& c) {
    static const char* const kModes[] = {"computed", "default", "tables"};
    std::string text = describe(c.system) + " local " + std::to_string(c.localMemory);
    text += std::string(" twiddles ") + kModes[c.twiddleMode + 1];
    text += std::string(" between ") + kModes[c.betweenKernels + 1];
    return text + (c.normalize ? " normalized" : "");
}

void PrintTo(const MultiKernelCase& c, std::ostream* os) { *os << describe(c); }

std::string multiKernelCaseName(const ::testing::TestParamInfo<MultiKernelCase>& info) {
    std::string name = describe(info.param);
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

void expectMatchesFftw(const MultiKernelCase& c) {
    RoundErrors e = runRound(c.system, [&c](TransformConfig& config) { applyCase(c, config); });
    ASSERT_EQ(e.created, kResultSuccess) << describe(c);
    ASSERT_EQ(e.dispatched, kResultSuccess) << describe(c);
    EXPECT_EQ(e.uploads[c.splitAxis], c.kernels) << describe(c);
    double bound = transformErrorBound(storedPrecision(c.system.storage), systemPoints(c.system));
    EXPECT_LE(e.forward, bound) << describe(c);
    EXPECT_LE(e.inverse, bound) << describe(c);
}
