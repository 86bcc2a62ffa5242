/*
 * Runs a convolution on the device and measures how far it is from one computed directly on the
 * grid in long double. Random spatial kernels and inputs are made once and used twice: packed into
 * the device buffers, and kept as blocks for the reference. A kernel application first turns the
 * kernel buffer into spectra in place, then a convolution application reads that buffer and
 * overwrites the data buffer with its results. Both sides rely on one block order, batch entry or
 * kernel set first and component or slot second, so a change to the packing, the slots or the
 * comparison has to be made in all of them.
 */
#include "convolution_harness.h"

#include <algorithm>

#include "core/app_records.h"

void PrintTo(const ConvolutionCase& c, std::ostream* os) { *os << c.name; }

// Row a of the upper triangle starts after the a longer rows above it. For F = 3 the pairs (0,0),
// (0,1), (0,2), (1,1), (1,2), (2,2) get slots 0 to 5; (2,1) is swapped to a = 1, b = 2 and gives 3
// - 1 + 2 = 4. The full matrix is row by row, so (2,1) gives 7.
uint64_t documentedSlot(uint64_t j, uint64_t i, uint64_t F, bool symmetric) {
    if (!symmetric) return j * F + i;
    uint64_t a = std::min(i, j), b = std::max(i, j);
    return a * F - a * (a + 1) / 2 + b;
}

// Complex elements of one block (one component of one batch entry) in memory: the half
// spectrum's rows hold n0/2 + 1 values, which carry the n0 reals and two unused ones.
uint64_t blockElements(const ConvolutionCase& c) {
    uint64_t row = c.real ? c.n[0] / 2 + 1 : c.n[0];
    return row * c.n[1] * c.n[2];
}

ConvolutionGrid gridOf(const ConvolutionCase& c) { return {{c.n[0], c.n[1], c.n[2]}}; }

TransformConfig systemConfig(const ConvolutionCase& c, const OclTestEnv* env, DeviceBuffer* buffer) {
    // The batch of 1 is a placeholder: both callers set batchCount and componentCount themselves
    // afterwards.
    DeviceSystem s{c.dims, {c.n[0], c.n[1], c.n[2], 1}, 1, c.storage};
    TransformConfig config =
        baseConfig(s, const_cast<cl_device_id*>(&env->device), const_cast<cl_context*>(&env->context), buffer);
    config.realToComplex = c.real;
    config.localMemorySize = c.localMemory;
    // compareOutputs applies no scale to what it reads back, so the scaling has to happen on the
    // device.
    config.normalizeInverse = 1;
    return config;
}

namespace {

// With more than one feature the kernel is a matrix and the features are the components of the
// data; otherwise the plain component count holds.
uint64_t dataComponents(const ConvolutionCase& c) { return c.features > 1 ? c.features : c.components; }
// Kernel sets: one per kernel index, or one per batch entry with one kernel.
uint64_t kernelSets(const ConvolutionCase& c) { return c.kernels > 1 ? c.kernels : c.batch; }
// Kernel blocks in one set: for three features 6 when symmetric and 9 when full, and without a
// matrix one per component.
uint64_t slots(const ConvolutionCase& c) {
    if (c.features < 2) return c.components;
    return c.symmetric ? c.features * (c.features + 1) / 2 : c.features * c.features;
}

// Random blocks as the storage keeps them, real ones with a zero imaginary part.
std::vector<std::vector<LongComplex>> randomBlocks(const ConvolutionCase& c, uint64_t count, uint32_t seed) {
    uint64_t points = gridOf(c).points();
    // Rounding to the storage type comes first, so that the reference starts from the same values
    // the device is given and the error measures the computation, not the input rounding.
    std::vector<Complex> values = roundedToStorage(randomSignal(points * count, seed), c.storage);
    std::vector<std::vector<LongComplex>> blocks(count, std::vector<LongComplex>(points));
    for (uint64_t b = 0; b < count; b++)
        for (uint64_t p = 0; p < points; p++) {
            Complex v = values[b * points + p];
            blocks[b][p] = LongComplex(v.real(), c.real ? 0.0L : static_cast<long double>(v.imag()));
        }
    return blocks;
}

// Blocks in the buffer's layout (reals of a row in pairs, rows n0 + 2 reals apart).
std::vector<Complex> memoryOf(const ConvolutionCase& c, const std::vector<std::vector<LongComplex>>& blocks) {
    // The elements start at zero, so the unused values at the end of each real row are written as
    // zeros.
    std::vector<Complex> out(blocks.size() * blockElements(c));
    uint64_t n0 = c.n[0], rows = c.n[1] * c.n[2];
    for (uint64_t b = 0; b < blocks.size(); b++) {
        Complex* block = &out[b * blockElements(c)];
        for (uint64_t r = 0; r < rows; r++)
            for (uint64_t x = 0; x < n0; x++) {
                double v = static_cast<double>(blocks[b][r * n0 + x].real());
                // In a real row, neighbouring values become the two parts of one complex element.
                // With n0 = 8 a row takes 5 elements, and x = 5 lands in the imaginary part of
                // element 2.
                if (!c.real) block[r * n0 + x] = Complex(v, static_cast<double>(blocks[b][r * n0 + x].imag()));
                else if (x % 2 == 0) block[r * (n0 / 2 + 1) + x / 2].real(v);
                else block[r * (n0 / 2 + 1) + x / 2].imag(v);
            }
    }
    return out;
}

// Block b of a buffer read back, on the grid (reals as complex values with zero imaginary part).
std::vector<Complex> gridOfBlock(const ConvolutionCase& c, const std::vector<Complex>& memory, uint64_t b) {
    uint64_t n0 = c.n[0], rows = c.n[1] * c.n[2];
    std::vector<Complex> out(gridOf(c).points());
    // Undoes the packing of memoryOf for a single block; the two must change together.
    const Complex* block = &memory[b * blockElements(c)];
    for (uint64_t r = 0; r < rows; r++)
        for (uint64_t x = 0; x < n0; x++) {
            if (!c.real) out[r * n0 + x] = block[r * n0 + x];
            else {
                Complex pair = block[r * (n0 / 2 + 1) + x / 2];
                out[r * n0 + x] = Complex(x % 2 == 0 ? pair.real() : pair.imag(), 0);
            }
        }
    return out;
}

std::vector<Complex> narrowed(const std::vector<LongComplex>& v) {
    std::vector<Complex> out(v.size());
    for (size_t i = 0; i < v.size(); i++)
        out[i] = Complex(static_cast<double>(v[i].real()), static_cast<double>(v[i].imag()));
    return out;
}
// The spatial kernels through a kernel application into `kernel`; the result code.
ResultCode makeSpectra(const ConvolutionCase& c, const OclTestEnv* env, DeviceBuffer* kernel,
                       const std::vector<std::vector<LongComplex>>& spatial) {
    TransformConfig config = systemConfig(c, env, kernel);
    config.kernelAppFlag = 1;
    // Each slot is transformed as a component of its own and each kernel set as a batch entry,
    // which puts slot s of set t at block t * slots + s, where compareOutputs looks for it.
    config.componentCount = slots(c);
    config.batchCount = kernelSets(c);
    // Dispatched forward only: its inverse plan would be compiled for nothing (the convolution
    // examples build both plans of theirs).
    config.forwardOnly = 1;
    TransformApp app{};
    ResultCode r = createTransformApp(&app, config);
    if (r != kResultSuccess) return r;
    cl_command_queue queue = env->queue;
    kernel->write(queue, memoryOf(c, spatial));
    DispatchArgs args{};
    args.queue = &queue;
    r = dispatchTransform(&app, kForward, &args);
    // Waits for the queue before the application is destroyed. The dispatch result is returned
    // only after this cleanup, so a failed dispatch releases the application too.
    clFinish(queue);
    destroyTransformApp(&app);
    return r;
}

// The worst relative error over the output blocks.
double compareOutputs(const ConvolutionCase& c, const std::vector<Complex>& memory,
                      const std::vector<std::vector<LongComplex>>& spatial,
                      const std::vector<std::vector<LongComplex>>& inputs) {
    uint64_t F = dataComponents(c);
    double worst = 0;
    // One output entry per kernel or per batch entry, whichever count is larger.
    for (uint64_t t = 0; t < std::max(c.kernels, c.batch); t++)
        for (uint64_t j = 0; j < F; j++) {
            std::vector<const std::vector<LongComplex>*> k, x;
            // With 3 kernels and one input, t = 2 pairs set 2 with input entry 0; with one kernel
            // and a batch of 3, it pairs set 2 with entry 2.
            uint64_t set = kernelSets(c) > 1 ? t : 0, entry = c.kernels > 1 ? 0 : t;
            if (c.features > 1) {
                for (uint64_t i = 0; i < F; i++) {
                    // Output j takes row j of the matrix, each kernel (j, i) paired with input i.
                    // In the symmetric case (j, i) and (i, j) point to the same block.
                    k.push_back(&spatial[set * slots(c) + documentedSlot(j, i, F, c.symmetric)]);
                    x.push_back(&inputs[entry * F + i]);
                }
            } else {
                // Without a matrix, component j meets only its own kernel.
                k.push_back(&spatial[set * slots(c) + j]);
                x.push_back(&inputs[entry * F + j]);
            }
            std::vector<Complex> expected = narrowed(convolveComponents(gridOf(c), k, x, c.conjugate, c.unitMagnitude));
            worst = std::max(worst, relativeL2(gridOfBlock(c, memory, t * F + j), expected));
        }
    return worst;
}

}  // namespace

ConvolutionRun runConvolution(const ConvolutionCase& c) {
    ConvolutionRun run;
    const OclTestEnv* env = oclTestEnv();
    cl_command_queue queue = env->queue;
    const uint64_t F = dataComponents(c);
    // The data buffer is sized for the results, which can outnumber the inputs: 3 kernels on one
    // entry of 2 components write 6 blocks from 2.
    const uint64_t outputBlocks = std::max(c.kernels, c.batch) * F;
    const uint64_t kernelBlocks = kernelSets(c) * slots(c);
    DeviceBuffer data, kernel;
    uint64_t element = storedComplexBytes(c.storage);
    if (!data.create(env->context, outputBlocks * blockElements(c) * element, c.storage) ||
        !kernel.create(env->context, kernelBlocks * blockElements(c) * element, c.storage)) {
        run.created = kResultCreateBufferFailed;
        return run;
    }
    // The seed depends only on the case, so a failure repeats with the same data; the inputs use
    // the next seed to differ from the kernels.
    uint32_t seed = static_cast<uint32_t>(c.n[0] * 7 + c.n[1] * 3 + c.features);
    std::vector<std::vector<LongComplex>> spatial = randomBlocks(c, kernelBlocks, seed);
    std::vector<std::vector<LongComplex>> inputs = randomBlocks(c, c.batch * F, seed + 1);
    // The spectra must be in the kernel buffer before the convolution is dispatched, as that
    // application is given the buffer and not the spatial kernels.
    run.created = makeSpectra(c, env, &kernel, spatial);
    if (run.created != kResultSuccess) return run;

    TransformConfig config = systemConfig(c, env, &data);
    config.convolution = 1;
    config.convolutionComponents = c.features;
    config.componentCount = c.components;
    config.kernelCount = c.kernels;
    config.batchCount = c.batch;
    config.convolutionConjugate = c.conjugate;
    config.normalizeConvolution = c.unitMagnitude;
    config.kernelSymmetric = c.symmetric;
    // The configuration holds pointers into the local buffer object, which stays in scope until
    // after the application is destroyed.
    config.kernelBuffer = &kernel.mem;
    config.kernelBufferSizes = &kernel.bytes;
    TransformApp app{};
    run.created = createTransformApp(&app, config);
    if (run.created != kResultSuccess) return run;
    // Read here because the plan belongs to the application, which is gone by the time the caller
    // sees the result.
    run.lastAxisUploads = app.forwardPlan->uploadCount[c.dims - 1];
    data.write(queue, memoryOf(c, inputs));
    DispatchArgs args{};
    args.queue = &queue;
    // A single forward dispatch does the whole convolution: what is read back is already spatial
    // data, with no inverse call.
    run.dispatched = dispatchTransform(&app, kForward, &args);
    clFinish(queue);
    destroyTransformApp(&app);
    if (run.dispatched != kResultSuccess) return run;
    run.error = compareOutputs(c, data.read(queue, outputBlocks * blockElements(c)), spatial, inputs);
    return run;
}

void expectMatchesDirectConvolution(const ConvolutionCase& c) {
    ConvolutionRun run = runConvolution(c);
    // Both codes are checked first because the error is computed only after a successful dispatch.
    ASSERT_EQ(run.created, kResultSuccess);
    ASSERT_EQ(run.dispatched, kResultSuccess);
    // A case with its own local memory size is there to split the last axis, so it must not pass
    // on a single kernel.
    if (c.localMemory != 0) {
        EXPECT_GE(run.lastAxisUploads, 2u) << "the last axis was meant to be split";
    }
    StoredPrecision precision = storedPrecision(c.storage);
    EXPECT_LE(run.error, transformErrorBound(precision, gridOf(c).points()));
}
