/*
 * Runs a system on the OpenCL device in one precision mode and measures its relative error against
 * FFTW in quadruple precision. Values live as quads on the host; pack and unpack convert them to
 * and from the stored format at each device write and read, and the same conversion rounds the
 * references' inputs, so that device and FFTW start from identical numbers. A table with one row
 * per mode supplies the name and the stored format and size. The largest errors are kept per mode
 * for the whole process and grow only when a caller notes them.
 */
#include "quad_harness.h"

#include <fftw3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "core/app_records.h"

namespace {

using Quad = __float128;

// Complex values as interleaved (re, im) quads, the layout of fftwq_complex.
using QuadVector = std::vector<Quad>;

struct ModeRow {
    PrecisionMode mode;
    const char* name;
    StoredPrecision stored;
    uint64_t realBytes;  // bytes of one stored real
};

// The rows must stand in the order of the enumerators' values, since rowOf indexes by the value
// without comparing the mode field. The compute modes store the narrower format: double compute
// has 4-byte reals, double-double compute 8-byte ones.
const ModeRow kModes[] = {
    {PrecisionMode::Half, "half", StoredPrecision::Half, 2},
    {PrecisionMode::Single, "single", StoredPrecision::Single, 4},
    {PrecisionMode::DoubleCompute, "double compute", StoredPrecision::Single, 4},
    {PrecisionMode::Double, "double", StoredPrecision::Double, 8},
    {PrecisionMode::DoubleDoubleCompute, "double-double compute", StoredPrecision::Double, 8},
    {PrecisionMode::DoubleDouble, "double-double", StoredPrecision::DoubleDouble, 16},
};

const ModeRow& rowOf(PrecisionMode mode) { return kModes[static_cast<int>(mode)]; }

// Indexed by the mode's value like kModes, so a new mode needs an entry in both.
double gLargest[6] = {0, 0, 0, 0, 0, 0};

// At most one mode flag is set; single precision is the case where all of them stay off. Half
// memory only is an addition to the half flag, not a mode of its own.
void configure(TransformConfig& config, const QuadCase& c) {
    config.precisionDouble = c.mode == PrecisionMode::Double;
    config.precisionDoubleCompute = c.mode == PrecisionMode::DoubleCompute;
    config.precisionHalf = c.mode == PrecisionMode::Half;
    config.precisionHalfMemoryOnly = c.halfMemoryOnly;
    config.precisionDoubleDouble = c.mode == PrecisionMode::DoubleDouble;
    config.precisionDoubleDoubleCompute = c.mode == PrecisionMode::DoubleDoubleCompute;
    config.normalizeInverse = c.normalize;
    config.localMemorySize = c.localMemory;
}

// Stored bytes of quads: half and float rounded once from double (exact for what they hold
// after a round trip), double-double as (high, low).
std::vector<uint8_t> pack(const QuadVector& v, PrecisionMode mode) {
    const uint64_t bytes = rowOf(mode).realBytes;
    std::vector<uint8_t> raw(v.size() * bytes);
    for (size_t i = 0; i < v.size(); i++) {
        uint8_t* at = raw.data() + i * bytes;
        const double high = static_cast<double>(v[i]);
        if (bytes == 2) {
            const uint16_t h = halfBits(static_cast<float>(high));
            memcpy(at, &h, 2);
        } else if (bytes == 4) {
            const float f = static_cast<float>(high);
            memcpy(at, &f, 4);
        } else {
            memcpy(at, &high, 8);
            if (bytes == 16) {
                // The subtraction runs in quad, so it keeps what the rounding to high lost: 1 +
                // 2^-60 gives high = 1 and low = 2^-60.
                const double low = static_cast<double>(v[i] - high);
                memcpy(at + 8, &low, 8);
            }
        }
    }
    return raw;
}

QuadVector unpack(const std::vector<uint8_t>& raw, PrecisionMode mode) {
    const uint64_t bytes = rowOf(mode).realBytes;
    QuadVector v(raw.size() / bytes);
    for (size_t i = 0; i < v.size(); i++) {
        const uint8_t* at = raw.data() + i * bytes;
        if (bytes == 2) {
            uint16_t h;
            memcpy(&h, at, 2);
            v[i] = halfValue(h);
        } else if (bytes == 4) {
            float f;
            memcpy(&f, at, 4);
            v[i] = f;
        } else {
            // A plain double fills only the first part; the second stays 0 and the sum below
            // serves both widths.
            double parts[2] = {0, 0};
            memcpy(parts, at, bytes);
            v[i] = static_cast<Quad>(parts[0]) + static_cast<Quad>(parts[1]);
        }
    }
    return v;
}

// The trip through the stored format yields the values the device will really hold.
QuadVector rounded(const QuadVector& v, PrecisionMode mode) { return unpack(pack(v, mode), mode); }

// Random values that use the whole significand of double-double; rounded to the storage.
QuadVector quadSignal(uint64_t count, uint32_t seed, PrecisionMode mode) {
    const std::vector<Complex> high = randomSignal(count, seed);
    const std::vector<Complex> low = randomSignal(count, seed + 1);
    QuadVector v(2 * count);
    for (uint64_t i = 0; i < count; i++) {
        // A double has 53 significant bits, so for values near 1 a term scaled by 2^-60 lies below
        // the last bit of the high part and ends up in the low one. In the narrower modes the
        // final rounding drops it.
        v[2 * i] = static_cast<Quad>(high[i].real()) + 0x1p-60 * static_cast<Quad>(low[i].real());
        v[2 * i + 1] = static_cast<Quad>(high[i].imag()) + 0x1p-60 * static_cast<Quad>(low[i].imag());
    }
    return rounded(v, mode);
}

QuadVector quadReference(const DeviceSystem& s, const QuadVector& in, int direction) {
    QuadVector work(in), out(in.size());
    fftwq_iodim dims[4];
    int stride = 1;
    // Strides grow from axis 0 upwards: lengths {64, 2048} give axis 0 stride 1 in dims[1] and
    // axis 1 stride 64 in dims[0], leaving 131072 as the distance between batches. The array has
    // room for four axes.
    for (uint64_t a = 0; a < s.dims; a++) {
        // FFTW lists dimensions slowest first; the library's axis 0 is the contiguous one.
        dims[s.dims - 1 - a] = fftwq_iodim{static_cast<int>(s.lengths[a]), stride, stride};
        stride *= static_cast<int>(s.lengths[a]);
    }
    fftwq_iodim batch{static_cast<int>(s.batch), stride, stride};
    // FFTW_ESTIMATE leaves the arrays untouched while planning, which matters because work already
    // holds the input. FFTW scales neither direction.
    fftwq_plan plan = fftwq_plan_guru_dft(static_cast<int>(s.dims), dims, 1, &batch,
                                          reinterpret_cast<fftwq_complex*>(work.data()),
                                          reinterpret_cast<fftwq_complex*>(out.data()),
                                          direction < 0 ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    fftwq_execute(plan);
    fftwq_destroy_plan(plan);
    return out;
}

// The error is relative to b, the reference, or absolute when b is all zero. Differing sizes give
// infinity, so a failed device read, which returns an empty vector, cannot pass a bound.
double quadRelativeL2(const QuadVector& a, const QuadVector& b) {
    if (a.size() != b.size()) return INFINITY;
    Quad diff = 0, norm = 0;
    for (size_t i = 0; i < a.size(); i++) {
        diff += (a[i] - b[i]) * (a[i] - b[i]);
        norm += b[i] * b[i];
    }
    return norm > 0 ? std::sqrt(static_cast<double>(diff / norm)) : std::sqrt(static_cast<double>(diff));
}

// Zeroes the low parts (every second double) of a double-double buffer.
void zeroLowParts(cl_command_queue queue, cl_mem buffer, uint64_t bytes) {
    if (buffer == nullptr) return;
    std::vector<double> table(static_cast<size_t>(bytes) / sizeof(double));
    const size_t size = table.size() * sizeof(double);
    // Both transfers block, so the table is filled before it is edited and stays alive until it
    // has been written back.
    clEnqueueReadBuffer(queue, buffer, CL_TRUE, 0, size, table.data(), 0, nullptr, nullptr);
    for (size_t i = 1; i < table.size(); i += 2) table[i] = 0.0;
    clEnqueueWriteBuffer(queue, buffer, CL_TRUE, 0, size, table.data(), 0, nullptr, nullptr);
}

// Zeroes the low parts of every table an application reads: the twiddle tables (with the
// Rader kernels in them) and the Bluestein chirps and spectra. Shared tables are zeroed
// twice, which changes nothing.
void zeroTableLowParts(cl_command_queue queue, TransformApp* app) {
    // An application of one direction has a null plan for the other, which the loop condition
    // skips.
    for (DirectionPlan* plan : {app->forwardPlan, app->inversePlan})
        for (uint64_t a = 0; plan != nullptr && a < 4; a++)
            for (uint64_t u = 0; u < plan->uploadCount[a]; u++)
                zeroLowParts(queue, plan->uploads[a][u].twiddleBuffer, plan->uploads[a][u].state.twiddleBytes);
    for (uint64_t a = 0; a < 4; a++)
        for (cl_mem m : {app->bluesteinMultiplyBuffer[a], app->bluesteinKernelForward[a], app->bluesteinKernelInverse[a]})
            zeroLowParts(queue, m, app->bluesteinBufferBytes[a]);
}

// The largest kernel count of a single axis over both directions, not the sum over the axes.
uint64_t longestAxisKernels(const TransformApp& app) {
    uint64_t most = 0;
    for (const DirectionPlan* plan : {app.forwardPlan, app.inversePlan})
        for (uint64_t a = 0; plan != nullptr && a < 4; a++) most = std::max(most, plan->uploadCount[a]);
    return most;
}

// The write blocks because raw is freed on return.
bool writeValues(cl_command_queue queue, cl_mem mem, const QuadVector& v, PrecisionMode mode) {
    std::vector<uint8_t> raw = pack(v, mode);
    return clEnqueueWriteBuffer(queue, mem, CL_TRUE, 0, raw.size(), raw.data(), 0, nullptr, nullptr) == CL_SUCCESS;
}

QuadVector readValues(cl_command_queue queue, cl_mem mem, uint64_t count, PrecisionMode mode) {
    std::vector<uint8_t> raw(2 * count * rowOf(mode).realBytes);
    if (clEnqueueReadBuffer(queue, mem, CL_TRUE, 0, raw.size(), raw.data(), 0, nullptr, nullptr) != CL_SUCCESS)
        return {};
    return unpack(raw, mode);
}

}  // namespace

StoredPrecision storedPrecisionOf(PrecisionMode mode) { return rowOf(mode).stored; }

const char* modeName(PrecisionMode mode) { return rowOf(mode).name; }

// The bound follows the stored format, not the arithmetic: double compute is held to the
// single-precision bound.
double quadBound(const QuadCase& c) { return transformErrorBound(storedPrecisionOf(c.mode), systemPoints(c.system)); }

// Stays 0 for a mode whose errors have not been noted.
double largestQuadError(PrecisionMode mode) { return gLargest[static_cast<int>(mode)]; }

void noteQuadError(PrecisionMode mode, double error) {
    double& largest = gLargest[static_cast<int>(mode)];
    largest = std::max(largest, error);
}

// Each direction is measured on its own: the inverse starts from FFTW's spectrum, not from the
// device's forward result, so forward errors do not leak into it. A failed buffer or creation
// returns early, and a failed dispatch leaves the errors not yet measured at their initial values.
// The flag hides the function of the same name inside this body.
QuadRound runQuadRound(const QuadCase& c, bool zeroLowParts) {
    QuadRound round;
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    const uint64_t count = systemElements(c.system);
    // With half memory only, single values lie in the buffer between the two transforms.
    const PrecisionMode middle = c.halfMemoryOnly ? PrecisionMode::Single : c.mode;
    DeviceBuffer buffer;
    // Sized for the wider of the two formats: with half memory only, 8192 elements take 65536
    // bytes, of which the half input fills the first 32768.
    if (!buffer.create(context, 2 * count * rowOf(middle).realBytes, Storage::Single)) return round;
    TransformConfig config = baseConfig(c.system, &device, &context, &buffer);
    configure(config, c);
    TransformApp app{};
    round.created = createTransformApp(&app, config);
    if (round.created != kResultSuccess) return round;
    round.kernels = longestAxisKernels(app);
    round.algorithms = algorithmsOf(app);
    // Has to come after creation, which makes the tables, and before the first dispatch reads
    // them.
    if (zeroLowParts) zeroTableLowParts(queue, &app);
    // The seed depends only on the element count and the number of axes, so a case gets the same
    // input on every run.
    const QuadVector input = quadSignal(count, static_cast<uint32_t>(count * 5 + c.system.dims), c.mode);
    QuadVector spectrum = quadReference(c.system, input, -1);
    DispatchArgs args{};
    args.queue = &queue;
    writeValues(queue, buffer.mem, input, c.mode);
    round.dispatched = dispatchTransform(&app, kForward, &args);
    clFinish(queue);
    if (round.dispatched == kResultSuccess)
        round.forward = quadRelativeL2(readValues(queue, buffer.mem, count, middle), spectrum);
    // The stored spectrum is what the inverse reads; so is its reference.
    spectrum = rounded(spectrum, middle);
    QuadVector back = quadReference(c.system, spectrum, 1);
    // FFTW's inverse is unscaled, so the reference is divided by the number of points when the
    // application normalizes.
    if (c.normalize)
        for (Quad& v : back) v /= static_cast<Quad>(systemPoints(c.system));
    // Overwrites the device's forward result in the same buffer.
    writeValues(queue, buffer.mem, spectrum, middle);
    // Skipped after a failed forward dispatch, so that its error code is kept.
    if (round.dispatched == kResultSuccess) round.dispatched = dispatchTransform(&app, kInverse, &args);
    clFinish(queue);
    // The inverse writes the case's own format again, half even where the spectrum was single.
    if (round.dispatched == kResultSuccess)
        round.inverse = quadRelativeL2(readValues(queue, buffer.mem, count, c.mode), back);
    destroyTransformApp(&app);
    return round;
}

// The algorithms must match exactly, so an additional one fails as well. A failed ASSERT leaves
// only this function; the calling test goes on. The error is noted even when it exceeds the bound.
void expectMatchesQuadFftw(const QuadCase& c) {
    const QuadRound r = runQuadRound(c);
    ASSERT_EQ(r.created, kResultSuccess);
    ASSERT_EQ(r.dispatched, kResultSuccess);
    EXPECT_EQ(r.kernels, c.kernels);
    EXPECT_EQ(r.algorithms, c.algorithms);
    EXPECT_LE(r.forward, quadBound(c));
    EXPECT_LE(r.inverse, quadBound(c));
    noteQuadError(c.mode, std::max(r.forward, r.inverse));
}

std::string quadCaseName(const QuadCase& c) {
    std::string name = describe(c.system);
    // Cuts the storage word and what follows it, as the mode's name takes its place; without a
    // match the name stays whole.
    name = name.substr(0, name.find(" single"));
    name += std::string(" ") + modeName(c.mode);
    if (c.halfMemoryOnly) name += " memory only";
    if (c.normalize) name += " normalized";
    if (c.localMemory != 0) name += " local " + std::to_string(c.localMemory);
    return testName(name);
}

// gtest finds this overload by its name and prints a failing parameter with it instead of its raw
// bytes.
void PrintTo(const QuadCase& c, std::ostream* os) { *os << quadCaseName(c); }
