/*
 * Runs real-to-complex transforms on the device and measures their error against FFTW in double
 * precision. A round creates the buffers of the layout, builds the configuration from them,
 * creates the application, then dispatches forward, inverse, and both in a row. Host data stays
 * packed; it is spread to the row distance of whichever buffer a direction uses and gathered again
 * after reading. The four sides in the buffer record carry that choice, so the round itself has no
 * case per layout. A zero region is cleared on the host for the reference and the comparison,
 * while the device receives the uncleared values.
 */
#include "real_harness.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/ocl_test_env.h"
#include "core/app_records.h"

namespace {

// Rows of axis 0, counted over the other axes and the batch. A row has N reals or N/2 + 1 complex
// values, but their number is the same on both sides.
uint64_t rowsOf(const RealSystem& s) {
    return systemElements(s.shape) / s.shape.lengths[0];
}

// Values of one spectrum row that conjugate symmetry leaves independent: 5 for N = 8, 4 for N = 7.
uint64_t halfLength(const RealSystem& s) { return s.shape.lengths[0] / 2 + 1; }

// Bytes of one real component, half of a stored complex value. A storage other than half and
// double is handled as 4-byte floats here and in the two scalar copies below.
uint64_t scalarBytes(Storage storage) {
    if (storage == Storage::Half) return 2;
    return storage == Storage::Double ? 8 : 4;
}


// Packed rows of `row` values to rows `stride` values apart (the rest zero), and back.
template <class T>
std::vector<T> spread(const std::vector<T>& packed, uint64_t rows, uint64_t row, uint64_t stride) {
    // Needs row <= stride, otherwise neighbouring rows overlap. With 2 rows of 5 values and stride
    // 8, packed value 5 lands at index 8, and 5 to 7 stay zero.
    std::vector<T> device(rows * stride, T(0));
    for (uint64_t r = 0; r < rows; r++)
        for (uint64_t i = 0; i < row; i++) device[r * stride + i] = packed[r * row + i];
    return device;
}

template <class T>
std::vector<T> gather(const std::vector<T>& device, uint64_t rows, uint64_t row, uint64_t stride) {
    // A failed read arrives here as an empty vector and is passed on as empty, so that the size
    // check of relativeL2 turns it into an infinite error for the reals.
    if (device.size() < rows * stride) return {};
    std::vector<T> packed(rows * row);
    for (uint64_t r = 0; r < rows; r++)
        for (uint64_t i = 0; i < row; i++) packed[r * row + i] = device[r * stride + i];
    return packed;
}

// Real part first, then imaginary part, the interleaved order the device buffers use. It turns a
// complex stride S into 2 S scalars, so rows must be spread before this step.
std::vector<double> spectrumToScalars(const std::vector<Complex>& spectrum) {
    std::vector<double> v(2 * spectrum.size());
    for (size_t i = 0; i < spectrum.size(); i++) {
        v[2 * i] = spectrum[i].real();
        v[2 * i + 1] = spectrum[i].imag();
    }
    return v;
}

std::vector<Complex> spectrumFromScalars(const std::vector<double>& v) {
    std::vector<Complex> spectrum(v.size() / 2);
    for (size_t i = 0; i < spectrum.size(); i++) spectrum[i] = Complex(v[2 * i], v[2 * i + 1]);
    return spectrum;
}

// FFTW's dimensions, slowest first, as r2c reads them: input strides in reals, output strides in
// complex values.
struct RealDims {
    // Holds at most four axes; realDims does not check the rank against this.
    fftw_iodim dims[4];
    fftw_iodim batch;
    int rank;
};

// Axis 0 varies fastest, so it goes last, which is the dimension r2c halves. Only its own step
// shortens the complex stride. Lengths {8, 3} with batch 2 give dims[1] = {8, 1, 1}, dims[0] = {3,
// 8, 5} and batch = {2, 24, 15}.
RealDims realDims(const RealSystem& s) {
    RealDims d{};
    int realStride = 1, complexStride = 1;
    d.rank = static_cast<int>(s.shape.dims);
    for (int a = 0; a < d.rank; a++) {
        int n = static_cast<int>(s.shape.lengths[a]);
        d.dims[d.rank - 1 - a] = fftw_iodim{n, realStride, complexStride};
        realStride *= n;
        complexStride *= a == 0 ? n / 2 + 1 : n;
    }
    d.batch = fftw_iodim{static_cast<int>(s.shape.batch > 0 ? s.shape.batch : 1), realStride, complexStride};
    return d;
}

// Where one direction finds or leaves one side: a buffer and the distance between rows, in reals
// for the real side and in complex values for the spectrum.
struct Side {
    // A copy of the handle, which the buffer in Buffers keeps; a Side is usable only as long as
    // that buffer.
    cl_mem mem;
    uint64_t stride;
};

struct Buffers {
    DeviceBuffer main, input, output;
    Side forwardReals, forwardSpectrum, inverseSpectrum, inverseReals;
};

// The layouts in which the forward transform reads its reals from the input buffer. OutOfPlace
// counts as one, although its inverse reads the spectrum from the main buffer.
bool separateInput(RealLayout l) {
    return l == RealLayout::OutOfPlace || l == RealLayout::SeparateInput || l == RealLayout::SeparateBoth;
}
bool separateOutput(RealLayout l) { return l == RealLayout::SeparateOutput || l == RealLayout::SeparateBoth; }

// The sides follow the default strides: rows of N reals or N complex values in a separate buffer,
// of N/2 + 1 complex values (2 (N/2 + 1) reals) in the main buffer.
bool createBuffers(const RealSystem& s, cl_context context, Buffers* b) {
    // The main buffer is created in every layout, the other two only where the layout uses them.
    // For N = 8 a row takes 10 reals in the main buffer and 8 reals or 8 complex values in a
    // separate one.
    const uint64_t N = s.shape.lengths[0], H = halfLength(s), rows = rowsOf(s);
    const uint64_t real = scalarBytes(s.shape.storage);
    const RealLayout l = s.layout;
    if (!b->main.create(context, rows * H * 2 * real, s.shape.storage)) return false;
    // A separate buffer holds reals in one direction and complex values in the other, except the
    // input buffer that the inverse writes its reals back into.
    uint64_t inputReals = l == RealLayout::OutOfPlace ? N : 2 * N;
    // The size has to cover the larger use: 2 N reals per row when the inverse reads complex rows
    // here, N when the buffer only ever holds reals.
    if (separateInput(l) && !b->input.create(context, rows * inputReals * real, s.shape.storage)) return false;
    if (separateOutput(l) && !b->output.create(context, rows * 2 * N * real, s.shape.storage)) return false;
    // The sides copy the handles, so they are set after all buffers exist. The stride N serves
    // both uses of a separate buffer, since it counts reals on a real side and complex values on a
    // spectrum side.
    Side main{b->main.mem, H}, input{b->input.mem, N}, output{b->output.mem, N};
    b->forwardReals = separateInput(l) ? input : Side{b->main.mem, 2 * H};
    b->forwardSpectrum = separateOutput(l) ? output : main;
    // OutOfPlace is the exception among the layouts with an input buffer: its spectrum stays in
    // the main buffer and its inverse puts the reals back into the input buffer.
    b->inverseSpectrum = separateInput(l) && l != RealLayout::OutOfPlace ? input : main;
    b->inverseReals = separateOutput(l) ? output : l == RealLayout::OutOfPlace ? input : Side{b->main.mem, 2 * H};
    return true;
}

// The configuration keeps pointers into `b`, not copies of the handles and sizes, so `b` must stay
// where it is for as long as the configuration is used.
TransformConfig realConfig(const RealSystem& s, cl_device_id* device, cl_context* context, Buffers* b) {
    TransformConfig c = baseConfig(s.shape, device, context, &b->main);
    c.realToComplex = 1;
    c.localMemorySize = s.localMemory;
    // An empty region leaves the padding fields as baseConfig set them.
    if (s.zero.start < s.zero.end) {
        c.zeroPadAxis[s.zero.axis] = 1;
        c.zeroPadStart[s.zero.axis] = s.zero.start;
        c.zeroPadEnd[s.zero.axis] = s.zero.end;
        c.zeroPadMode = s.zero.inSpectrum;
    }
    if (separateInput(s.layout)) {
        c.separateInputBuffer = 1;
        c.inverseToInputBuffer = s.layout == RealLayout::OutOfPlace;
        c.inputBuffer = &b->input.mem;
        c.inputBufferSizes = &b->input.bytes;
    }
    if (separateOutput(s.layout)) {
        c.separateOutputBuffer = 1;
        c.outputBuffer = &b->output.mem;
        c.outputBufferSizes = &b->output.bytes;
    }
    return c;
}

// Zeroes the values of `v` (rows of `row` values) whose coordinate along the region's axis lies
// in the region, when `applies`.
template <class T>
std::vector<T> cleared(const RealSystem& s, std::vector<T> v, uint64_t row, bool applies) {
    if (!applies || s.zero.start >= s.zero.end) return v;
    // With lengths {8, 3, 4} and a region on axis 2, `below` is 3, so row 7 has coordinate (7 / 3)
    // % 4 = 2. The modulo starts again at each batch entry: row 13 has coordinate 0.
    uint64_t below = 1;  // rows per step of the region's axis
    for (uint64_t a = 1; a < s.zero.axis; a++) below *= s.shape.lengths[a];
    auto inRegion = [&](uint64_t c) { return c >= s.zero.start && c < s.zero.end; };
    for (uint64_t r = 0; r < v.size() / row; r++)
        for (uint64_t i = 0; i < row; i++) {
            // Along axis 0 the coordinate is the position in the row, so for a spectrum the region
            // is counted in values 0 to N/2. On the other axes the whole row shares one
            // coordinate.
            uint64_t c = s.zero.axis == 0 ? i : (r / below) % s.shape.lengths[s.zero.axis];
            if (inRegion(c)) v[r * row + i] = T(0);
        }
    return v;
}

// A region belongs to one side only, so of this function and clearedSpectrum one changes the data
// and the other returns it as it came.
std::vector<double> clearedReals(const RealSystem& s, std::vector<double> v) {
    return cleared(s, std::move(v), s.shape.lengths[0], !s.zero.inSpectrum);
}

std::vector<Complex> clearedSpectrum(const RealSystem& s, std::vector<Complex> v) {
    return cleared(s, std::move(v), halfLength(s), s.zero.inSpectrum);
}

std::vector<double> scaledBy(std::vector<double> v, double factor) {
    for (double& x : v) x *= factor;
    return v;
}

RealMethod methodOf(const TransformApp& app) {
    const DirectionPlan* plan = app.forwardPlan;
    // Decided before the uploads are looked at, so uploads[0][0] is read only from a plan that
    // does the real step inside its axis kernels. A missing forward plan is reported as
    // ExtraKernel too.
    if (plan == nullptr || plan->extraRealKernel) return RealMethod::ExtraKernel;
    return plan->uploads[0][0].state.r2cPackingHere ? RealMethod::InKernelPacked : RealMethod::InKernel;
}

}  // namespace

bool writeScalars(cl_command_queue queue, cl_mem mem, const std::vector<double>& v, Storage storage) {
    std::vector<uint8_t> raw(v.size() * scalarBytes(storage));
    for (size_t i = 0; i < v.size(); i++) {
        if (storage == Storage::Double) {
            memcpy(raw.data() + 8 * i, &v[i], 8);
        } else if (storage == Storage::Half) {
            // Half values go through single precision here. The reference data takes the same
            // route in runRealRound, so both start from equal values.
            uint16_t h = halfBits(static_cast<float>(v[i]));
            memcpy(raw.data() + 2 * i, &h, 2);
        } else {
            float f = static_cast<float>(v[i]);
            memcpy(raw.data() + 4 * i, &f, 4);
        }
    }
    // The write blocks, because `raw` is freed on return.
    return clEnqueueWriteBuffer(queue, mem, CL_TRUE, 0, raw.size(), raw.data(), 0, nullptr, nullptr) == CL_SUCCESS;
}

std::vector<double> readScalars(cl_command_queue queue, cl_mem mem, uint64_t count, Storage storage) {
    std::vector<uint8_t> raw(count * scalarBytes(storage));
    // An empty result means the read failed; callers tell it from data by its size.
    if (clEnqueueReadBuffer(queue, mem, CL_TRUE, 0, raw.size(), raw.data(), 0, nullptr, nullptr) != CL_SUCCESS)
        return {};
    std::vector<double> v(count);
    for (size_t i = 0; i < count; i++) {
        if (storage == Storage::Double) {
            memcpy(&v[i], raw.data() + 8 * i, 8);
        } else if (storage == Storage::Half) {
            uint16_t h;
            memcpy(&h, raw.data() + 2 * i, 2);
            v[i] = halfValue(h);
        } else {
            float f;
            memcpy(&f, raw.data() + 4 * i, 4);
            v[i] = f;
        }
    }
    return v;
}

std::string describe(const RealSystem& s) {
    std::string text = "real " + describe(s.shape);
    // Indexed by the value of RealLayout, so the order must follow the enumerators.
    static const char* const kLayouts[] = {" in place", " out of place", " separate input", " separate output",
                                           " separate input and output"};
    text += kLayouts[static_cast<int>(s.layout)];
    if (s.localMemory != 0) text += " local " + std::to_string(s.localMemory);
    return text;
}

uint64_t spectrumElements(const RealSystem& s) { return rowsOf(s) * halfLength(s); }

uint64_t realElements(const RealSystem& s) { return systemElements(s.shape); }

std::vector<Complex> fftwRealForward(const RealSystem& s, const std::vector<double>& reals) {
    RealDims d = realDims(s);
    // FFTW takes a non-const input pointer, hence the copy. Filling it before planning works
    // because FFTW_ESTIMATE leaves the arrays untouched.
    std::vector<double> in(reals);
    std::vector<Complex> out(spectrumElements(s));
    fftw_plan plan = fftw_plan_guru_dft_r2c(d.rank, d.dims, 1, &d.batch, in.data(),
                                            reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

std::vector<double> fftwRealInverse(const RealSystem& s, const std::vector<Complex>& spectrum) {
    RealDims d = realDims(s);
    // c2r reads the complex side: input and output strides trade places.
    for (int a = 0; a < d.rank; a++) std::swap(d.dims[a].is, d.dims[a].os);
    std::swap(d.batch.is, d.batch.os);
    std::vector<Complex> in(spectrum);  // c2r overwrites its input
    std::vector<double> out(realElements(s));
    fftw_plan plan = fftw_plan_guru_dft_c2r(d.rank, d.dims, 1, &d.batch, reinterpret_cast<fftw_complex*>(in.data()),
                                            out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

std::vector<double> randomReals(uint64_t count, uint32_t seed) {
    // Each complex value supplies two reals, rounded up for an odd count: 5 reals take 3 pairs,
    // and the last imaginary part is dropped.
    std::vector<Complex> pairs = randomSignal((count + 1) / 2, seed);
    std::vector<double> v(count);
    for (uint64_t i = 0; i < count; i++) v[i] = i % 2 == 0 ? pairs[i / 2].real() : pairs[i / 2].imag();
    return v;
}

double relativeL2(const std::vector<double>& a, const std::vector<double>& b) {
    // Infinity exceeds any bound, so a short or failed read cannot pass as a match.
    if (a.size() != b.size()) return INFINITY;
    double diff = 0, norm = 0;
    for (size_t i = 0; i < a.size(); i++) {
        diff += (a[i] - b[i]) * (a[i] - b[i]);
        norm += b[i] * b[i];
    }
    // A reference of zeros has no norm to divide by, so the absolute error is returned. For a =
    // {3, 5} and b = {3, 4} the result is sqrt(1 / 25) = 0.2.
    return norm > 0 ? std::sqrt(diff / norm) : std::sqrt(diff);
}

RealRoundErrors runRealRound(const RealSystem& s, void (*tweak)(TransformConfig&)) {
    RealRoundErrors errors;
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    Buffers b;
    if (!createBuffers(s, context, &b)) {
        errors.created = kResultCreateBufferFailed;
        return errors;
    }
    TransformConfig config = realConfig(s, &device, &context, &b);
    // Runs before creation and before normalizeInverse is read below, so a tweak that switches
    // normalisation also changes the reference scale.
    if (tweak != nullptr) tweak(config);
    TransformApp app{};
    errors.created = createTransformApp(&app, config);
    if (errors.created != kResultSuccess) return errors;
    errors.method = methodOf(app);

    const Storage storage = s.shape.storage;
    const uint64_t rows = rowsOf(s), N = s.shape.lengths[0], H = halfLength(s);
    // The reals as the storage keeps them, so that the reference transforms the same values.
    std::vector<double> x = randomReals(realElements(s), static_cast<uint32_t>(realElements(s) * 3 + 1));
    // Only half needs this rounding, since randomReals already gives values exact in single
    // precision.
    if (storage == Storage::Half)
        for (double& v : x) v = halfValue(halfBits(static_cast<float>(v)));
    // The reference sees zeros in the region while the device gets the full `x`, so a plan that
    // failed to treat the region as zeros would show up as an error.
    std::vector<Complex> spectrum = fftwRealForward(s, clearedReals(s, x));
    double scale = config.normalizeInverse ? 1.0 / static_cast<double>(systemPoints(s.shape)) : 1.0;
    DispatchArgs args{};
    args.queue = &queue;
    auto dispatch = [&](int direction) {
        // The first failure sticks: later dispatches are skipped and report false. Their errors
        // then keep the initial 0, so `dispatched` has to be checked before the errors are.
        if (errors.dispatched == kResultSuccess) errors.dispatched = dispatchTransform(&app, direction, &args);
        clFinish(queue);
        return errors.dispatched == kResultSuccess;
    };
    auto putReals = [&](const std::vector<double>& v) {
        // Called before each forward run, as that run may have overwritten the reals in place and
        // the inverse may write to the same buffer.
        writeScalars(queue, b.forwardReals.mem, spread(v, rows, N, b.forwardReals.stride), storage);
    };
    auto putSpectrum = [&](const std::vector<Complex>& v) {
        writeScalars(queue, b.inverseSpectrum.mem, spectrumToScalars(spread(v, rows, H, b.inverseSpectrum.stride)),
                     storage);
    };
    // Positions a zero region leaves alone are compared nowhere.
    auto reals = [&]() {
        Side side = b.inverseReals;
        return clearedReals(s, gather(readScalars(queue, side.mem, rows * side.stride, storage), rows, N, side.stride));
    };
    auto spectrumOnDevice = [&]() {
        Side side = b.forwardSpectrum;
        // The stride counts complex values here, hence the factor 2; in `reals` it already counts
        // scalars.
        std::vector<double> raw = readScalars(queue, side.mem, 2 * rows * side.stride, storage);
        return clearedSpectrum(s, gather(spectrumFromScalars(raw), rows, H, side.stride));
    };

    putReals(x);
    std::vector<Complex> computed;
    if (dispatch(kForward)) {
        computed = spectrumOnDevice();
        errors.forward = relativeL2(computed, clearedSpectrum(s, spectrum));
    }
    // The inverse starts from the exact spectrum, so its error is its own.
    std::vector<double> back = scaledBy(fftwRealInverse(s, clearedSpectrum(s, spectrum)), scale);
    // Sent uncleared although the reference clears it, so the inverse must itself read a spectrum
    // region as zeros.
    putSpectrum(spectrum);
    if (dispatch(kInverse)) errors.inverse = relativeL2(reals(), clearedReals(s, back));
    // The round trip carries the computed spectrum to where the inverse reads it.
    putReals(x);
    // Needed even when no value changes: with SeparateInput the forward result lies in the main
    // buffer at stride N/2 + 1, while the inverse reads the input buffer at stride N.
    if (dispatch(kForward)) putSpectrum(spectrumOnDevice());
    if (dispatch(kInverse)) errors.roundTrip = relativeL2(reals(), clearedReals(s, back));
    destroyTransformApp(&app);
    noteError(storage, std::max(errors.forward, std::max(errors.inverse, errors.roundTrip)));
    return errors;
}

std::vector<uint8_t> realApplicationImage(const RealSystem& s) {
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    Buffers b;
    if (!createBuffers(s, context, &b)) return {};
    TransformConfig config = realConfig(s, &device, &context, &b);
    config.saveImage = 1;
    TransformApp app{};
    std::vector<uint8_t> image;
    if (createTransformApp(&app, config) == kResultSuccess) {
        // Copied out before the application is destroyed, so the returned bytes do not depend on
        // it.
        const uint8_t* bytes = static_cast<const uint8_t*>(app.imageData);
        image.assign(bytes, bytes + app.imageBytes);
    }
    destroyTransformApp(&app);
    return image;
}

void expectRealRoundWithinBound(const RealSystem& s, const RealRoundErrors& e) {
    // ASSERT leaves only this function, not the calling test. Both codes come first because a
    // transform that did not run has error 0, which would satisfy the bound.
    ASSERT_EQ(e.created, kResultSuccess) << describe(s);
    ASSERT_EQ(e.dispatched, kResultSuccess) << describe(s);
    double bound = transformErrorBound(s.shape);
    EXPECT_LE(e.forward, bound) << describe(s);
    EXPECT_LE(e.inverse, bound) << describe(s);
    EXPECT_LE(e.roundTrip, bound) << describe(s);
}

namespace {

bool complexRefused(uint64_t length, Storage storage, uint64_t localMemory) {
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    DeviceSystem s{1, {length}, 1, storage};
    DeviceBuffer buffer;
    // Counts as not refused, so a failed allocation cannot excuse the real transform.
    if (!buffer.create(context, length * storedComplexBytes(storage), storage)) return false;
    TransformConfig c = baseConfig(s, &device, &context, &buffer);
    c.localMemorySize = localMemory;
    TransformApp app{};
    ResultCode r = createTransformApp(&app, c);
    destroyTransformApp(&app);
    // Only this code is a refusal; success and other failures both give false.
    return r == kResultNotSupportedYet;
}

}  // namespace

void expectRealRoundUnlessComplexRefused(const RealSystem& s, uint64_t complexLength) {
    RealRoundErrors e = runRealRound(s);
    // Any other creation failure goes on to the bound check and fails there.
    if (e.created == kResultNotSupportedYet) {
        EXPECT_TRUE(complexRefused(complexLength, s.shape.storage, s.localMemory))
            << describe(s) << " refused while its complex transform is not";
        return;
    }
    expectRealRoundWithinBound(s, e);
}
