/*
 * Runs transform systems on the test device and measures their results against FFTW in double
 * precision. runRound is the main path: it makes a random signal, rounds it to the stored
 * precision, transforms it with FFTW and on the device, and keeps the relative error of each
 * direction. DeviceBuffer converts between host doubles and stored bytes, and baseConfig ties a
 * buffer, device and context to a configuration by pointer. The checks at the end compare a round
 * with the error bound. The largest errors collect in an array that lives as long as the process,
 * indexed by storage kind.
 */
#include "device_harness.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/app_lifecycle.h"
#include "common/ocl_test_env.h"
#include "config/device_query.h"
#include "core/app_records.h"
#include "core/rader_prime.h"

// Product of the axis lengths without the batch: {16, 12} gives 192, and zero dimensions give 1.
// This is also the factor that separates a normalised inverse from FFTW's.
uint64_t systemPoints(const DeviceSystem& s) {
    uint64_t n = 1;
    for (uint64_t a = 0; a < s.dims; a++) n *= s.lengths[a];
    return n;
}

// A batch of 0 counts as 1 here and in fftwReference, while baseConfig hands the 0 on to the
// library unchanged.
uint64_t systemElements(const DeviceSystem& s) { return systemPoints(s) * (s.batch > 0 ? s.batch : 1); }

// Real and imaginary part together. DoubleCompute falls into the 8-byte case because it stores
// single values, so 64 elements take 512 bytes there and 1024 as Double.
uint64_t storedComplexBytes(Storage storage) {
    if (storage == Storage::Half) return 4;
    return storage == Storage::Double ? 16 : 8;
}

// IEEE half from float, rounded to nearest even (as vstore_half does by default).
uint16_t halfBits(float f) {
    uint32_t x;
    memcpy(&x, &f, 4);
    const uint32_t sign = (x >> 16) & 0x8000;
    const int32_t biased = static_cast<int32_t>((x >> 23) & 0xff);
    uint32_t mantissa = x & 0x7fffff;
    // Infinity keeps an empty mantissa. A NaN gets the quiet bit 0x200, so its mantissa cannot
    // become zero and turn it into infinity.
    if (biased == 0xff) return static_cast<uint16_t>(sign | 0x7c00 | (mantissa ? 0x200 : 0));
    // Moves the exponent from the float bias 127 to the half bias 15. For 1.0f the biased value is
    // 127, which gives 15 and finally the bits 0x3C00.
    const int32_t exponent = biased - 127 + 15;
    // Magnitudes from 65536 up have no finite half. Values from 65520 up to there also end as
    // infinity, but through the carry in the rounding step below.
    if (exponent >= 31) return static_cast<uint16_t>(sign | 0x7c00);
    int shift = 13;
    uint32_t h = 0;
    if (exponent <= 0) {
        // Below 2^-25 the value is less than half of the smallest subnormal, 2^-24, so it rounds
        // to a zero that keeps its sign.
        if (exponent < -10) return static_cast<uint16_t>(sign);
        // A subnormal half has no implied leading 1, so the float's own is made explicit and
        // shifted down with the rest. For 2^-24 the exponent is -9 and the shift 23, which leaves
        // h = 1.
        mantissa |= 0x800000;
        shift = 14 - exponent;
    } else {
        h = static_cast<uint32_t>(exponent) << 10;
    }
    h |= mantissa >> shift;
    // The bits shifted out decide the rounding, and a tie goes to the even result. The largest
    // float below 2 has h = 0x3FFF and a rest above halfway, so h becomes 0x4000, which is 2.0.
    const uint32_t rest = mantissa & ((1u << shift) - 1), halfway = 1u << (shift - 1);
    if (rest > halfway || (rest == halfway && (h & 1))) h++;  // a carry moves into the exponent
    return static_cast<uint16_t>(sign | h);
}

float halfValue(uint16_t h) {
    // Zero and subnormals are mantissa * 2^-24. Normal values get their implied bit 0x400 back:
    // 0x3C00 has exponent 15, so 1024 * 2^-10 = 1. The sign is applied last, which also gives -0.
    const int exponent = (h >> 10) & 0x1f;
    const uint32_t mantissa = h & 0x3ff;
    float v = exponent == 0    ? std::ldexp(static_cast<float>(mantissa), -24)
              : exponent == 31 ? (mantissa ? NAN : INFINITY)
                               : std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
    return (h & 0x8000) ? -v : v;
}

namespace {

// One component after a trip through memory. DoubleCompute takes the last return with Single,
// since only its arithmetic is double.
double storedValue(double x, Storage storage) {
    if (storage == Storage::Double) return x;
    if (storage == Storage::Half) return halfValue(halfBits(static_cast<float>(x)));
    return static_cast<float>(x);
}

}  // namespace

std::vector<Complex> roundedToStorage(const std::vector<Complex>& values, Storage storage) {
    std::vector<Complex> out(values.size());
    for (size_t i = 0; i < values.size(); i++)
        out[i] = Complex(storedValue(values[i].real(), storage), storedValue(values[i].imag(), storage));
    return out;
}

std::string describe(const DeviceSystem& s) {
    // Indexed by the value of Storage, so the order must follow the enum. A 16 by 12 single system
    // reads "16x12 batch 1 single".
    static const char* const kStorage[] = {"single", "double", "double compute", "half"};
    std::string text;
    for (uint64_t a = 0; a < s.dims; a++) text += (a ? "x" : "") + std::to_string(s.lengths[a]);
    text += " batch " + std::to_string(s.batch) + " " + kStorage[static_cast<int>(s.storage)];
    return text;
}

std::vector<Complex> randomSignal(uint64_t count, uint32_t seed) {
    std::vector<Complex> v(count);
    // A linear congruential generator modulo 2^64, where unsigned overflow is the intended wrap.
    // Its low bits are the weak ones, so next() takes the top 24: 0 maps to -1, 2^23 to 0 and the
    // largest value to 1 - 2^-23.
    uint64_t state = seed * 6364136223846793005ull + 1442695040888963407ull;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // 24 significant bits: exactly representable in single precision, so the device and
        // the reference transform the same values whatever the storage.
        return static_cast<double>(state >> 40) / 8388608.0 - 1.0;
    };
    for (Complex& c : v) c = Complex(next(), next());
    return v;
}

std::vector<Complex> fftwReference(const DeviceSystem& s, const std::vector<Complex>& in, int direction,
                                   const uint64_t omit[4]) {
    // In place on a copy: an estimate plan does not touch the data while planning.
    std::vector<Complex> out(in);
    fftw_iodim transformed[4];
    // One more than the axes, because the batch is a loop of its own even when all four axes are
    // omitted.
    fftw_iodim loops[5];
    int rank = 0, loopRank = 0;
    int stride = 1;
    // Strides count complex elements and grow with each axis, omitted or not, since an omitted
    // axis still takes up memory. For {16, 12} axis 0 has stride 1, axis 1 has stride 16 and the
    // batch has stride 192.
    for (uint64_t a = 0; a < s.dims; a++) {
        fftw_iodim d{static_cast<int>(s.lengths[a]), stride, stride};
        if (omit != nullptr && omit[a])
            loops[loopRank++] = d;
        else
            transformed[rank++] = d;
        stride *= static_cast<int>(s.lengths[a]);
    }
    loops[loopRank++] = fftw_iodim{static_cast<int>(s.batch > 0 ? s.batch : 1), stride, stride};
    // FFTW lists dimensions slowest first; the library's axis 0 is the contiguous one.
    for (int i = 0; i < rank / 2; i++) std::swap(transformed[i], transformed[rank - 1 - i]);
    // FFTW documents fftw_complex as layout compatible with std::complex<double>, which makes this
    // cast valid.
    fftw_complex* data = reinterpret_cast<fftw_complex*>(out.data());
    fftw_plan plan = fftw_plan_guru_dft(rank, transformed, loopRank, loops, data, data,
                                        direction < 0 ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

StoredPrecision storedPrecision(Storage storage) {
    if (storage == Storage::Half) return StoredPrecision::Half;
    return storage == Storage::Double ? StoredPrecision::Double : StoredPrecision::Single;
}

// Uses the points of one transform, so a larger batch does not widen the bound.
double transformErrorBound(const DeviceSystem& s) {
    return transformErrorBound(storedPrecision(s.storage), systemPoints(s));
}

namespace {
// One slot per Storage value; a kind added to the enum needs another slot here.
double gLargest[4] = {0, 0, 0, 0};
}

void noteError(Storage storage, double error) {
    double& slot = gLargest[static_cast<int>(storage)];
    if (error > slot) slot = error;
}

double largestNotedError(Storage storage) { return gLargest[static_cast<int>(storage)]; }

// Gives back the reference that create took. mem is still null when create was not called or
// failed. The struct owns this single reference, so hand buffers on by pointer or reference.
DeviceBuffer::~DeviceBuffer() {
    if (mem != nullptr) clReleaseMemObject(mem);
}

// The storage kind kept here decides how write and read convert later, so create must come before
// them. OpenCL refuses a size of 0, which returns false.
bool DeviceBuffer::create(cl_context context, uint64_t size, Storage kind) {
    cl_int status = CL_SUCCESS;
    mem = clCreateBuffer(context, CL_MEM_READ_WRITE, size, nullptr, &status);
    bytes = size;
    storage = kind;
    return status == CL_SUCCESS && mem != nullptr;
}

// Packs the values as real and imaginary pairs in the stored precision. The amount written follows
// from the number of values, not from the size of the buffer, so offset and values must fit
// together.
bool DeviceBuffer::write(cl_command_queue queue, const std::vector<Complex>& values, uint64_t offsetBytes) {
    std::vector<uint8_t> raw(values.size() * storedComplexBytes(storage));
    for (size_t i = 0; i < values.size(); i++) {
        if (storage == Storage::Double) {
            double pair[2] = {values[i].real(), values[i].imag()};
            memcpy(raw.data() + 16 * i, pair, 16);
        } else if (storage == Storage::Half) {
            uint16_t pair[2] = {halfBits(static_cast<float>(values[i].real())),
                                halfBits(static_cast<float>(values[i].imag()))};
            memcpy(raw.data() + 4 * i, pair, 4);
        } else {
            float pair[2] = {static_cast<float>(values[i].real()), static_cast<float>(values[i].imag())};
            memcpy(raw.data() + 8 * i, pair, 8);
        }
    }
    // The write blocks, because raw is freed when the function returns.
    return clEnqueueWriteBuffer(queue, mem, CL_TRUE, offsetBytes, raw.size(), raw.data(), 0, nullptr, nullptr) ==
           CL_SUCCESS;
}

// The reverse of write: count is in elements but offsetBytes in bytes. A failed read gives an
// empty vector instead of count values.
std::vector<Complex> DeviceBuffer::read(cl_command_queue queue, uint64_t count, uint64_t offsetBytes) {
    std::vector<uint8_t> raw(count * storedComplexBytes(storage));
    std::vector<Complex> values(count);
    if (clEnqueueReadBuffer(queue, mem, CL_TRUE, offsetBytes, raw.size(), raw.data(), 0, nullptr, nullptr) !=
        CL_SUCCESS)
        return {};
    for (size_t i = 0; i < count; i++) {
        if (storage == Storage::Double) {
            double pair[2];
            memcpy(pair, raw.data() + 16 * i, 16);
            values[i] = Complex(pair[0], pair[1]);
        } else if (storage == Storage::Half) {
            uint16_t pair[2];
            memcpy(pair, raw.data() + 4 * i, 4);
            values[i] = Complex(halfValue(pair[0]), halfValue(pair[1]));
        } else {
            float pair[2];
            memcpy(pair, raw.data() + 8 * i, 8);
            values[i] = Complex(pair[0], pair[1]);
        }
    }
    return values;
}

bool DeviceBuffer::fill(cl_command_queue queue, uint8_t pattern) {
    std::vector<uint8_t> raw(bytes, pattern);
    return clEnqueueWriteBuffer(queue, mem, CL_TRUE, 0, bytes, raw.data(), 0, nullptr, nullptr) == CL_SUCCESS;
}

// Returns the stored bytes without conversion, so tests can compare bit for bit: 0 and -0 are
// equal as numbers but differ here.
std::vector<uint8_t> DeviceBuffer::readBytes(cl_command_queue queue) {
    std::vector<uint8_t> raw(bytes);
    clEnqueueReadBuffer(queue, mem, CL_TRUE, 0, bytes, raw.data(), 0, nullptr, nullptr);
    return raw;
}

// The configuration keeps pointers to the caller's device, context and buffer fields, so these
// must outlive its use. Fields not set here are zero, and with none of the precision flags set the
// storage is Single.
TransformConfig baseConfig(const DeviceSystem& s, cl_device_id* device, cl_context* context, DeviceBuffer* buffer) {
    TransformConfig c{};
    c.dimensionCount = s.dims;
    for (uint64_t a = 0; a < s.dims; a++) c.axisLength[a] = s.lengths[a];
    c.batchCount = s.batch;
    c.precisionDouble = s.storage == Storage::Double;
    c.precisionDoubleCompute = s.storage == Storage::DoubleCompute;
    c.precisionHalf = s.storage == Storage::Half;
    c.deviceRef = device;
    c.contextRef = context;
    c.bufferSizes = &buffer->bytes;
    c.buffer = &buffer->mem;
    return c;
}

std::vector<uint8_t> bytesAfterDispatches(TransformApp* app, DeviceBuffer* buffer, cl_command_queue queue,
                                          const std::vector<Complex>& x, std::initializer_list<int> directions) {
    buffer->write(queue, x);
    DispatchArgs args{};
    args.queue = &queue;
    std::vector<uint8_t> bytes;
    // The buffer is written only once, so each dispatch works on what the one before left. Forward
    // then inverse on a 512-byte buffer returns 1024 bytes: the spectrum, then the round trip.
    for (int direction : directions) {
        if (dispatchTransform(app, direction, &args) != kResultSuccess) return {};
        clFinish(queue);
        std::vector<uint8_t> after = buffer->readBytes(queue);
        bytes.insert(bytes.end(), after.begin(), after.end());
    }
    return bytes;
}

double roundTripError(TransformApp* app, DeviceBuffer* buffer, cl_command_queue queue, uint64_t count,
                      uint32_t seed) {
    // The comparison uses these values unrounded, so with Half storage the result also includes
    // the error of storing the input.
    std::vector<Complex> x = randomSignal(count, seed);
    buffer->write(queue, x);
    DispatchArgs args{};
    args.queue = &queue;
    if (dispatchTransform(app, kForward, &args) != kResultSuccess) return INFINITY;
    if (dispatchTransform(app, kInverse, &args) != kResultSuccess) return INFINITY;
    clFinish(queue);
    return relativeL2(buffer->read(queue, count), x);
}


uint32_t algorithmsOf(const TransformApp& app) {
    uint32_t bits = 0;
    for (uint64_t a = 0; a < 4; a++)
        if (app.usesBluestein[a]) bits |= kUsesBluestein;
    // Either plan may be null, as in an application made for one direction only. A method found in
    // one plan is enough to set its bit.
    for (const DirectionPlan* plan : {app.forwardPlan, app.inversePlan}) {
        if (plan == nullptr) continue;
        for (uint64_t a = 0; a < 4; a++)
            for (uint64_t u = 0; u < plan->uploadCount[a] && u < 4; u++) {
                const spekt::internal::KernelGenState& st = plan->uploads[a][u].state;
                for (int64_t r = 0; r < st.raderCount && st.raderRecords != nullptr; r++)
                    bits |= st.raderRecords[r].method == 0 ? kUsesRaderFft : kUsesRaderMultiply;
            }
    }
    return bits;
}

// The vendor id is replaced even by 0; only the two sizes treat 0 as keeping the queried value.
// Without a test device the facts start from zero.
spekt::internal::DeviceFacts deviceFactsAs(uint64_t vendorId, uint64_t localMemory, uint64_t maxGroup) {
    spekt::internal::DeviceFacts facts{};
    const OclTestEnv* env = oclTestEnv();
    if (env != nullptr) spekt::internal::queryDeviceFacts(env->device, &facts);
    facts.vendorId = vendorId;
    if (localMemory != 0) facts.localMemorySize = localMemory;
    if (maxGroup != 0) {
        facts.maxWorkGroupSize = maxGroup;
        // Lowers the limit of each dimension but does not raise it: with a maxGroup of 256, a size
        // of 1024 becomes 256 and a size of 64 stays.
        for (uint64_t& size : facts.maxWorkItemSizes)
            if (size > maxGroup) size = maxGroup;
    }
    return facts;
}


void expectRoundWithinBound(const DeviceSystem& s, const RoundErrors& e) {
    EXPECT_EQ(e.created, kResultSuccess) << describe(s);
    EXPECT_EQ(e.dispatched, kResultSuccess) << describe(s);
    // The errors of a round that did not run are still 0 and would pass the bound without meaning
    // anything.
    if (e.created != kResultSuccess || e.dispatched != kResultSuccess) return;
    double bound = transformErrorBound(s);
    EXPECT_LE(e.forward, bound) << describe(s);
    EXPECT_LE(e.inverse, bound) << describe(s);
}

RoundErrors runRound(const DeviceSystem& s, const ConfigTweak& tweak, const spekt::internal::DeviceFacts* facts) {
    RoundErrors errors;
    // The environment is used without a null check, so callers must have skipped the test when
    // there is no device.
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    uint64_t count = systemElements(s);
    DeviceBuffer buffer;
    if (!buffer.create(context, count * storedComplexBytes(s.storage), s.storage)) {
        errors.created = kResultCreateBufferFailed;
        return errors;
    }
    TransformConfig config = baseConfig(s, &device, &context, &buffer);
    // The tweak runs after the defaults and before creation, so it can override whatever
    // baseConfig set.
    if (tweak != nullptr) tweak(config);
    TransformApp app{};
    errors.created = facts != nullptr ? spekt::internal::createTransformAppWithFacts(&app, config, facts)
                                      : createTransformApp(&app, config);
    if (errors.created != kResultSuccess) return errors;
    // An application for the inverse only has no forward plan, so the kernel facts then come from
    // the inverse one.
    const DirectionPlan* plan = app.forwardPlan != nullptr ? app.forwardPlan : app.inversePlan;
    for (uint64_t a = 0; a < 4; a++) errors.uploads[a] = plan->uploadCount[a];
    errors.laneVectors = plan->uploads[0][0].state.laneVectors;
    errors.sequenceInLanes = plan->uploads[0][0].state.sequenceInLanes;
    errors.sequencesAcrossLanes = plan->uploads[0][0].state.sequencesAcrossLanes;
    errors.firstGroupTransforms = plan->uploads[0][0].groupTransforms;
    for (uint64_t u = 0; u < plan->uploadCount[0]; u++) {
        if (plan->uploads[0][u].state.affineStrided > 0) errors.affineStrided++;
        if (plan->uploads[0][u].state.splitLanes > 0) errors.splitLanes++;
    }

    // The seed follows from the system alone, so repeated rounds see the same signal: 64 points in
    // one dimension give 64 * 7 + 1 = 449. Rounding comes before the reference, so that FFTW
    // transforms what the device really holds and input rounding is not counted as transform
    // error.
    std::vector<Complex> input =
        roundedToStorage(randomSignal(count, static_cast<uint32_t>(count * 7 + s.dims)), s.storage);
    std::vector<Complex> spectrum = fftwReference(s, input, -1);
    DispatchArgs args{};
    cl_command_queue queue = env->queue;
    args.queue = &queue;
    buffer.write(queue, input);
    // Systems of up to 2^27 elements: every host copy goes as soon as it is used.
    std::vector<Complex>().swap(input);
    errors.dispatched = dispatchTransform(&app, kForward, &args);
    clFinish(queue);
    if (errors.dispatched == kResultSuccess) errors.forward = relativeL2(buffer.read(queue, count), spectrum);

    // The inverse starts from the stored spectrum, so its error is its own.
    spectrum = roundedToStorage(spectrum, s.storage);
    // Replaces the forward result, which must have been read by now.
    buffer.write(queue, spectrum);
    std::vector<Complex> back = fftwReference(s, spectrum, 1);
    std::vector<Complex>().swap(spectrum);
    // FFTW leaves its inverse unscaled. Each batch entry is scaled on its own, hence the points of
    // one transform and not all elements.
    if (config.normalizeInverse)
        for (Complex& v : back) v /= static_cast<double>(systemPoints(s));
    // Skipped after a failed forward dispatch, so the first failure code is the one reported.
    if (errors.dispatched == kResultSuccess) errors.dispatched = dispatchTransform(&app, kInverse, &args);
    clFinish(queue);
    if (errors.dispatched == kResultSuccess) errors.inverse = relativeL2(buffer.read(queue, count), back);
    // Reads the plans, so it has to come before the application is destroyed.
    errors.algorithms = algorithmsOf(app);
    destroyTransformApp(&app);
    // A direction that failed to dispatch still holds 0 and does not raise the maximum.
    noteError(s.storage, std::max(errors.forward, errors.inverse));
    return errors;
}

void expectBothTwiddleModesMatchFftw(const DeviceSystem& s) {
    // Both rounds run before anything is checked. They get the same input, as the seed depends
    // only on the system, so their errors differ by the twiddle mode alone.
    RoundErrors computed = runRound(s, [](TransformConfig& c) { c.twiddleTableMode = -1; });
    RoundErrors tables = runRound(s, [](TransformConfig& c) { c.twiddleTableMode = 1; });
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
    // failure itself.
    ASSERT_EQ(computed.created, kResultSuccess) << describe(s);
    ASSERT_EQ(tables.created, kResultSuccess) << describe(s);
    ASSERT_EQ(computed.dispatched, kResultSuccess) << describe(s);
    ASSERT_EQ(tables.dispatched, kResultSuccess) << describe(s);
    double bound = transformErrorBound(s);
    EXPECT_LE(computed.forward, bound) << describe(s) << " computed twiddles";
    EXPECT_LE(computed.inverse, bound) << describe(s) << " computed twiddles";
    EXPECT_LE(tables.forward, bound) << describe(s) << " twiddle tables";
    EXPECT_LE(tables.inverse, bound) << describe(s) << " twiddle tables";
}
