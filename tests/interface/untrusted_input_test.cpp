// Untrusted configurations and dispatch values on the fake device: each row
// is input the library cannot handle (a buffer smaller than its layout, an
// offset between elements, a length no plan holds, a count larger than its
// array, a missing image size, a direction that is neither forward nor
// inverse, a dispatch offset the kernels cannot take) and the code it must
// give instead of corrupting memory or computing a wrong answer. The size
// arrays are exactly as long as the rows say, so the sanitizer build catches
// any read past them.
#include <gtest/gtest.h>

#include <functional>

#include "app/dispatch.h"
#include "common/fake_device.h"

using namespace spekt::internal;

namespace {

// 2^64 - 1, the largest count or length a field can hold. Multiplying it by an element size
// overflows 64 bits, so the rows using it test the overflow handling.
constexpr uint64_t kAll = ~uint64_t(0);
// A null handle, but its address is not null: a configuration pointing here has a buffer array of
// one entry. The checks under test work on sizes and offsets, so no real memory object is needed.
cl_mem kNoMem = nullptr;
// The first byte is 64 and the rest are zero, so the block starts with its own length as a
// little-endian number. The row using it must still be refused, because the length has to come
// from the caller.
const unsigned char kImageBytes[64] = {64};

// One size array per row, exactly one entry long.
uint64_t kOne[] = {1};
// One single-precision complex element: two 4-byte floats.
uint64_t k8[] = {8};
// 512 bytes: 64 complex elements of 8 bytes, with nothing to spare.
uint64_t k64Single[] = {64 * 8};
// 504 bytes, room for 63 of the 64 elements, so an off-by-one in the size check shows up.
uint64_t k64SingleShort[] = {64 * 8 - 8};
// 576 bytes, or 72 elements: the 512 bytes of data plus 64 more, for an offset of 64 bytes or a
// second batch entry 8 elements on.
uint64_t k64SinglePlus64[] = {64 * 8 + 64};
// 1024 bytes, since a double complex element takes 16.
uint64_t k64Double[] = {64 * 16};
// 4 * 3 * 5 = 60 elements per batch entry, 180 for three, 1440 bytes in all.
uint64_t k3dBatch3[] = {4 * 3 * 5 * 3 * 8};
// 256 bytes: real input has one 4-byte float per point, half of what complex input takes.
uint64_t k64Reals[] = {64 * 4};

// The base of every row: 1-D 64-point single transform, buffer sizes given.
TransformConfig base64() {
    TransformConfig c = minimalConfig();
    c.axisLength[0] = 64;
    c.buffer = &kNoMem;
    // The size fits exactly, so a row that enlarges the layout must also supply a larger size or
    // clear the pointer, or it ends in kResultBufferTooSmall.
    c.bufferSizes = k64Single;
    return c;
}

// One configuration case: `change` edits a fresh base64(), and `expected` is the result of
// configuring an application with it.
struct Row {
    const char* name;
    std::function<void(TransformConfig&)> change;
    ResultCode expected;
};

// Rows should break one rule at a time. Where an edit would also upset the buffer size, the row
// adjusts or clears the sizes, so that the expected code can come from the rule it names.
const Row kConfigurationRows[] = {
    {"64 points in exactly their bytes", [](TransformConfig&) {}, kResultSuccess},
    // Buffer sizes against the layout.
    {"3-D 4x3x5 batch 3 in one byte",
     [](TransformConfig& c) {
         c.dimensionCount = 3;
         c.axisLength[0] = 4;
         c.axisLength[1] = 3;
         c.axisLength[2] = 5;
         c.batchCount = 3;
         c.bufferSizes = kOne;
     },
     kResultBufferTooSmall},
    {"3-D 4x3x5 batch 3 in its bytes",
     [](TransformConfig& c) {
         c.dimensionCount = 3;
         c.axisLength[0] = 4;
         c.axisLength[1] = 3;
         c.axisLength[2] = 5;
         c.batchCount = 3;
         c.bufferSizes = k3dBatch3;
     },
     kResultSuccess},
    {"8 bytes with batch 2^64 - 1 (the product saturates)",
     [](TransformConfig& c) {
         // The 8 bytes are too few as well, yet the expected code is the one for the shape: an
         // overflowing layout is reported as such and not as a small buffer.
         c.batchCount = kAll;
         c.bufferSizes = k8;
     },
     kResultShapeTooLarge},
    {"one element short", [](TransformConfig& c) { c.bufferSizes = k64SingleShort; }, kResultBufferTooSmall},
    {"the offset pushes the data past the end", [](TransformConfig& c) { c.bufferOffset = 64; },
     kResultBufferTooSmall},
    {"the offset inside the given bytes",
     [](TransformConfig& c) {
         // 64 bytes of offset plus 512 of data end exactly at 576, the size given on the next
         // line.
         c.bufferOffset = 64;
         c.bufferSizes = k64SinglePlus64;
     },
     kResultSuccess},
    {"two components", [](TransformConfig& c) { c.componentCount = 2; }, kResultBufferTooSmall},
    {"double elements in single bytes", [](TransformConfig& c) { c.precisionDouble = 1; }, kResultBufferTooSmall},
    {"double elements in their bytes",
     [](TransformConfig& c) {
         c.precisionDouble = 1;
         c.bufferSizes = k64Double;
     },
     kResultSuccess},
    {"a batch stride past the data",
     [](TransformConfig& c) {
         // The second entry starts at element 32 and ends at 96, which is 768 bytes against the
         // 512 available. Counting the stride alone, without the data behind the last start, would
         // miss this.
         c.batchCount = 2;
         c.bufferStride[0] = 32;
     },
     kResultBufferTooSmall},
    {"overlapping batch entries within the bytes",
     [](TransformConfig& c) {
         // The second entry covers elements 8 to 71, so the layout ends at 72 * 8 = 576 bytes.
         // Overlap is accepted; what counts is the last byte reached, not batch count times
         // length.
         c.batchCount = 2;
         c.bufferStride[0] = 8;
         c.bufferSizes = k64SinglePlus64;
     },
     kResultSuccess},
    {"a stride of 2^62 elements", [](TransformConfig& c) {
         // The second line would start 2^62 * 8 = 2^65 bytes in. In 64-bit arithmetic that wraps
         // to 0 and would seem to fit into 512 bytes, so the overflow itself has to be caught.
         c.dimensionCount = 2;
         c.axisLength[1] = 2;
         c.bufferStride[0] = uint64_t(1) << 62;
     },
     kResultShapeTooLarge},
    {"a stride of 2^62 elements that no element uses (length 1)", [](TransformConfig& c) {
         // The second axis keeps its length of 1, so the stride is never stepped over and the data
         // would fit. The stride is refused all the same.
         c.dimensionCount = 2;
         c.bufferStride[0] = uint64_t(1) << 62;
     },
     kResultShapeTooLarge},
    {"separate input in one byte",
     [](TransformConfig& c) {
         // The main buffer keeps its fitting size, so the code must single out the input buffer.
         c.separateInputBuffer = 1;
         c.inputBufferSizes = kOne;
     },
     kResultInputBufferTooSmall},
    {"separate output in one byte",
     [](TransformConfig& c) {
         c.separateOutputBuffer = 1;
         c.outputBufferSizes = kOne;
     },
     kResultOutputBufferTooSmall},
    {"real input of a real-to-complex transform in its reals",
     [](TransformConfig& c) {
         // The input is measured in 4-byte reals: 64 * 4 = 256 bytes are enough. Measured as
         // complex elements it would wrongly be found too small.
         c.realToComplex = 1;
         c.separateInputBuffer = 1;
         c.inputBufferSizes = k64Reals;
     },
     kResultSuccess},
    {"convolution kernel in one byte",
     [](TransformConfig& c) {
         c.convolution = 1;
         c.kernelBufferSizes = kOne;
     },
     kResultKernelBufferTooSmall},
    // Offsets between elements.
    {"offset 3 bytes", [](TransformConfig& c) { c.bufferOffset = 3; }, kResultOffsetNotWholeElements},
    {"offset 4 bytes (half a single complex)", [](TransformConfig& c) { c.bufferOffset = 4; },
     kResultOffsetNotWholeElements},
    {"offset 12 bytes", [](TransformConfig& c) { c.bufferOffset = 12; }, kResultOffsetNotWholeElements},
    {"offset 8 bytes in a double transform",
     [](TransformConfig& c) {
         // 8 bytes are a whole single element but half a double one, so the offset check must
         // follow the precision.
         c.precisionDouble = 1;
         c.bufferOffset = 8;
         // Without sizes the size check has nothing to compare. The base's 512 bytes would also be
         // too few for double elements and could hide the offset's code.
         c.bufferSizes = nullptr;
     },
     kResultOffsetNotWholeElements},
    {"offset 4 bytes into real input",
     [](TransformConfig& c) {
         // The same 4 bytes are refused for complex data above, but here they are one whole real
         // element: each offset is measured in the elements of its own buffer.
         c.realToComplex = 1;
         c.separateInputBuffer = 1;
         c.inputBufferOffset = 4;
     },
     kResultSuccess},
    {"temporary offset 4 bytes", [](TransformConfig& c) { c.tempBufferOffset = 4; },
     kResultOffsetNotWholeElements},
    {"output offset 2 bytes",
     [](TransformConfig& c) {
         c.separateOutputBuffer = 1;
         c.outputBufferOffset = 2;
     },
     kResultOffsetNotWholeElements},
    // Images.
    {"loadImage with imageSize 0",
     [](TransformConfig& c) {
         // imageSize is left unset although imageData points to a real block.
         c.loadImage = 1;
         c.imageData = kImageBytes;
     },
     kResultNoImageSize},
    // Local memory.
    {"local memory of 8 bytes", [](TransformConfig& c) { c.localMemorySize = 8; }, kResultLocalMemoryTooSmall},
    {"local memory below one coalesced transaction", [](TransformConfig& c) { c.localMemorySize = 63; },
     kResultLocalMemoryTooSmall},
    {"local memory of one coalesced transaction", [](TransformConfig& c) { c.localMemorySize = 64; },
     kResultSuccess},
    {"local memory above the device's", [](TransformConfig& c) { c.localMemorySize = 65537; },
     kResultLocalMemoryTooLarge},
    {"register multiplier limit 17", [](TransformConfig& c) { c.registerMultiplierLimit = 17; },
     kResultMultiplierLimitTooLarge},
    {"register multiplier limit 16", [](TransformConfig& c) { c.registerMultiplierLimit = 16; }, kResultSuccess},
    {"register multiplier limit 2^40", [](TransformConfig& c) { c.registerMultiplierLimit = uint64_t(1) << 40; },
     kResultMultiplierLimitTooLarge},
    // Lengths no plan holds (the fake device: 8192 single elements per kernel).
    {"axis of 2^40 + 1",
     [](TransformConfig& c) {
         // The sizes are cleared here and in the following length rows, so that the refusal comes
         // from the length and not from a small buffer.
         c.axisLength[0] = (uint64_t(1) << 40) + 1;
         c.bufferSizes = nullptr;
     },
     kResultShapeTooLarge},
    {"axis of 2^64 - 1",
     [](TransformConfig& c) {
         c.axisLength[0] = kAll;
         c.bufferSizes = nullptr;
     },
     kResultShapeTooLarge},
    {"axis of 8192^3",
     [](TransformConfig& c) {
         // 8192^3 is 2^39, the longest length accepted here; the next row adds one point and must
         // fail.
         c.axisLength[0] = uint64_t(1) << 39;
         c.bufferSizes = nullptr;
     },
     kResultSuccess},
    {"axis of 8192^3 + 1",
     [](TransformConfig& c) {
         c.axisLength[0] = (uint64_t(1) << 39) + 1;
         c.bufferSizes = nullptr;
     },
     kResultShapeTooLarge},
    {"second axis of 2^40",
     [](TransformConfig& c) {
         c.dimensionCount = 2;
         c.axisLength[1] = uint64_t(1) << 40;
         c.bufferSizes = nullptr;
     },
     kResultShapeTooLarge},
    {"cosine of 2^38 (twice as long inside)",
     [](TransformConfig& c) {
         c.cosineTransformType = 1;
         c.axisLength[0] = uint64_t(1) << 38;
         c.bufferSizes = nullptr;
     },
     kResultShapeTooLarge},
    {"64 x 2^32 x 2^32 x 2^10: bytes past 2^63",
     [](TransformConfig& c) {
         // Each length is below the 2^39 accepted above, but together they make 2^(6+32+32+10) =
         // 2^80 elements. The product is what must be refused, and in 64 bits it would wrap to 0.
         c.dimensionCount = 4;
         c.axisLength[1] = uint64_t(1) << 32;
         c.axisLength[2] = uint64_t(1) << 32;
         c.axisLength[3] = uint64_t(1) << 10;
         c.bufferSizes = nullptr;
     },
     kResultShapeTooLarge},
    // Counts before arrays: every array here has one entry.
    {"bufferCount 2^40", [](TransformConfig& c) { c.bufferCount = uint64_t(1) << 40; }, kResultMultipleBuffers},
    {"inputBufferCount 2^40",
     [](TransformConfig& c) {
         // The size array has one fitting entry, so the count is the single fault. It must be
         // checked before the sizes are walked, or the loop would read far past the array.
         c.separateInputBuffer = 1;
         c.inputBufferCount = uint64_t(1) << 40;
         c.inputBufferSizes = k64Single;
     },
     kResultMultipleBuffers},
    {"outputBufferCount 2^40",
     [](TransformConfig& c) {
         c.separateOutputBuffer = 1;
         c.outputBufferCount = uint64_t(1) << 40;
         c.outputBufferSizes = k64Single;
     },
     kResultMultipleBuffers},
    {"tempBufferCount 2^40",
     [](TransformConfig& c) {
         c.callerTempBuffer = 1;
         c.tempBufferCount = uint64_t(1) << 40;
         c.tempBufferSizes = k64Single;
     },
     kResultMultipleBuffers},
    {"kernelBufferCount 2^40",
     [](TransformConfig& c) {
         c.convolution = 1;
         c.kernelBufferCount = uint64_t(1) << 40;
         c.kernelBufferSizes = k64Single;
     },
     kResultMultipleBuffers},
};

TEST(UntrustedInput, ConfigurationRows) {
    DeviceFacts facts = fakeFacts(kFakeVendorId);
    for (const Row& row : kConfigurationRows) {
        // Each row starts from a new base, so no edit carries over into the next one.
        TransformConfig c = base64();
        row.change(c);
        ConfiguredApp a(c, facts);
        EXPECT_EQ(a.result, row.expected) << row.name << ": " << resultCodeText(a.result);
        // A refused configuration must leave no partial state: the whole application structure is
        // compared with zero, byte by byte.
        if (a.result != kResultSuccess) {
            EXPECT_TRUE(isZeroFilled(&a.app, sizeof(a.app))) << row.name;
        }
    }
}

// A configured application on the fake device with an empty plan per
// direction: the dispatch gets as far as its checks of the arguments.
struct FakeDispatch {
    ConfiguredApp configured;
    // The queue handle is null, but the dispatch arguments get its address, so the pointer they
    // carry is not null.
    cl_command_queue queue = nullptr;
    explicit FakeDispatch(const TransformConfig& c) : configured(c, fakeFacts(kFakeVendorId)) {
        // Zeroed memory makes a plan without kernels. The plans are attached after configuration,
        // in both directions, so a missing plan cannot be what stops a dispatch.
        configured.app.forwardPlan = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
        configured.app.inversePlan = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    }
};

// A dispatch case in two stages: `configure` edits the configuration before the application is
// built, `change` edits the arguments of the call made on it.
struct DispatchRow {
    const char* name;
    std::function<void(TransformConfig&)> configure;
    int direction;
    std::function<void(DispatchArgs&)> change;
    ResultCode expected;
};

// kResultNoBuffer marks arguments that were accepted; the other codes are refusals of the
// direction or an offset.
const DispatchRow kDispatchRows[] = {
    // The fake application has no buffer: passing the argument checks ends at 2004.
    {"forward", [](TransformConfig&) {}, kForward, [](DispatchArgs&) {}, kResultNoBuffer},
    {"inverse", [](TransformConfig&) {}, kInverse, [](DispatchArgs&) {}, kResultNoBuffer},
    {"direction 0", [](TransformConfig&) {}, 0, [](DispatchArgs&) {}, kResultInvalidDirection},
    {"direction 2", [](TransformConfig&) {}, 2, [](DispatchArgs&) {}, kResultInvalidDirection},
    {"direction -2", [](TransformConfig&) {}, -2, [](DispatchArgs&) {}, kResultInvalidDirection},
    {"bufferOffset without offsetsAtDispatch", [](TransformConfig&) {}, kForward,
     [](DispatchArgs& a) { a.bufferOffset = 64; }, kResultOffsetNeedsOffsetsAtDispatch},
    {"each other offset without offsetsAtDispatch", [](TransformConfig&) {}, kForward,
     [](DispatchArgs& a) { a.kernelBufferOffset = 16; }, kResultOffsetNeedsOffsetsAtDispatch},
    {"the configured offset repeated", [](TransformConfig& c) {
         // Repeating the configured 64 bytes changes nothing, so it passes without
         // offsetsAtDispatch.
         c.bufferOffset = 64;
         c.bufferSizes = k64SinglePlus64;
     },
     kForward, [](DispatchArgs& a) { a.bufferOffset = 64; }, kResultNoBuffer},
    {"another offset than the configured one", [](TransformConfig& c) {
         // 128 bytes are 16 whole elements, so the refusal is about differing from the configured
         // 64, not about alignment.
         c.bufferOffset = 64;
         c.bufferSizes = k64SinglePlus64;
     },
     kForward, [](DispatchArgs& a) { a.bufferOffset = 128; }, kResultOffsetNeedsOffsetsAtDispatch},
    {"offset with offsetsAtDispatch", [](TransformConfig& c) { c.offsetsAtDispatch = 1; }, kForward,
     [](DispatchArgs& a) { a.bufferOffset = 64; }, kResultNoBuffer},
};

TEST(UntrustedInput, DispatchRows) {
    for (const DispatchRow& row : kDispatchRows) {
        TransformConfig c = base64();
        // Drops the base's buffer before the application is built. With none in the arguments
        // either, a dispatch that passes its checks must end in kResultNoBuffer.
        c.buffer = nullptr;
        row.configure(c);
        FakeDispatch f(c);
        // Fatal on purpose: a dispatch on an application that failed to configure would tell
        // nothing about the arguments.
        ASSERT_EQ(f.configured.result, kResultSuccess) << row.name;
        // Zero-initialised, so offsets the row does not touch are 0, equal to the configured ones
        // unless the row configured another.
        DispatchArgs args{};
        args.queue = &f.queue;
        row.change(args);
        ResultCode r = dispatchDirection(&f.configured.app, row.direction, &args);
        EXPECT_EQ(r, row.expected) << row.name << ": " << resultCodeText(r);
    }
}

// Non-whole offsets taken at dispatch are refused there as at creation.
TEST(UntrustedInput, OffsetsAtDispatchMustBeWholeElements) {
    TransformConfig c = base64();
    c.offsetsAtDispatch = 1;
    FakeDispatch f(c);
    ASSERT_EQ(f.configured.result, kResultSuccess);
    // Any address that is not null will do as a handle, so that the call is not stopped for
    // lacking a buffer.
    cl_mem someBuffer = reinterpret_cast<cl_mem>(&f);  // never used: the check comes first
    DispatchArgs args{};
    args.queue = &f.queue;
    args.buffer = &someBuffer;
    // Half a single complex element. With offsetsAtDispatch set the offset may differ from the
    // configured one, which leaves its alignment as the reason to refuse it.
    args.bufferOffset = 4;
    EXPECT_EQ(dispatchDirection(&f.configured.app, kForward, &args), kResultOffsetNotWholeElements);
}

}  // namespace
