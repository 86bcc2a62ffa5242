// A C++ program that uses the library through its public header only, as a
// C++ user's program would, and checks that C sees the records as C++ does.
// Exits with 1 after printing every check that failed.
#include "spekt/spekt.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "record_layout.h"

static_assert(std::is_same<ResultCode, uint32_t>::value, "ResultCode is unsigned 32-bit");
// The event fields came after the offsets, which keep their places: six pointers, then four
// 64-bit offsets before kernelBufferOffset.
static_assert(offsetof(DispatchArgs, kernelBufferOffset) == 6 * sizeof(void*) + 4 * sizeof(uint64_t),
              "DispatchArgs keeps its earlier layout");
static_assert(offsetof(DispatchArgs, eventWaitCount) == offsetof(DispatchArgs, kernelBufferOffset) + sizeof(uint64_t),
              "the event fields follow the earlier ones");

namespace {

int failures = 0;

void expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    failures++;
}

// The codes are ResultCode values without a cast, and the directions ints.
constexpr ResultCode kExpectedForZeroConfig = kResultNoDevice;
constexpr int kDirections[] = {kForward, kInverse};

void checkLifecycle() {
    TransformConfig config{};
    TransformApp app{};
    TransformApp zero{};
    ResultCode result = createTransformApp(&app, config);
    expect(result == kExpectedForZeroConfig, "a zero config gives kResultNoDevice");
    expect(std::memcmp(&app, &zero, sizeof(app)) == 0, "a failed creation leaves the record zero-filled");
    DispatchArgs args{};
    for (int direction : kDirections)
        expect(dispatchTransform(&app, direction, &args) == kResultNoQueue, "no queue gives kResultNoQueue");
    destroyTransformApp(&app);
    expect(std::memcmp(&app, &zero, sizeof(app)) == 0, "destroyTransformApp keeps a zero record zero");
    expect(std::strcmp(resultCodeText(kResultNoApp), "no TransformApp") == 0, "text of kResultNoApp");
    expect(spektVersion() == SPEKT_VERSION, "the library has the header's version");
}

#define SPEKT_LAYOUT_ROW(expression) {#expression, expression},

struct LayoutRow {
    const char* expression;
    size_t value;
};

void checkLayoutAgreesWithC() {
    const LayoutRow rows[] = {SPEKT_RECORD_LAYOUT(SPEKT_LAYOUT_ROW)};
    size_t count = sizeof(rows) / sizeof(rows[0]);
    expect(count == kCRecordLayoutCount, "C and C++ list the same layout entries");
    for (size_t i = 0; i < count && i < kCRecordLayoutCount; i++) {
        if (rows[i].value == kCRecordLayout[i]) continue;
        std::fprintf(stderr, "%s: C++ %zu, C %zu\n", rows[i].expression, rows[i].value, kCRecordLayout[i]);
        failures++;
    }
}

}  // namespace

int main() {
    checkLifecycle();
    checkLayoutAgreesWithC();
    return failures == 0 ? 0 : 1;
}
