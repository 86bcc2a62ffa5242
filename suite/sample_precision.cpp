// The precision tests: the members' records and the template they all run.
#include "sample_precision.h"

#include <fftw3.h>

#include <cstdlib>
#include <cstring>

#include "fftw_reference.h"
#include "half_float.h"
#include "sample_inputs.h"
#include "sample_run.h"
#include "timing.h"
#include "transfers.h"

namespace {

constexpr size_t kLabelBytes = 96;
constexpr uint64_t kCosineTypes = 4;

// The host side of one line: the device's values (the input, then what the device returned) and
// the reference (the same input in double, then FFTW's result).
struct PrecisionData {
    void* device;
    // Comes from fftw_malloc and goes back through fftw_free, while device pairs with malloc and
    // free.
    double* ref;
    uint64_t values;      // N
    int scalarsPerValue;  // 2 complex, 1 real
};

// Half a complex element: 4 bytes for single, 8 for double, 2 for half.
uint64_t scalarBytes(uint64_t precision) { return complexElementBytes(precision) / 2; }

// Draws one random number per scalar and stores it in both arrays, so that the measured distance
// comes from the transforms and not from different inputs. In half precision the value is rounded
// first and then widened: a draw near 0.1 becomes 0.0999755859375 on both sides. Widening a single
// to double is exact.
void fillInputs(uint64_t precision, void* device, double* ref, uint64_t scalars) {
    for (uint64_t i = 0; i < scalars; i++) {
        if (precision == kSampleDouble) {
            double v = randomDouble();
            static_cast<double*>(device)[i] = v;
            ref[i] = v;
        } else if (precision == kSampleHalf) {
            uint16_t h = floatToHalf(randomSingle());
            static_cast<uint16_t*>(device)[i] = h;
            ref[i] = halfToFloat(h);  // FFTW transforms exactly what the device gets
        } else {
            float v = randomSingle();
            static_cast<float*>(device)[i] = v;
            ref[i] = v;
        }
    }
}

// The device's transform of data->device, whose result replaces the input there.
ResultCode runOnDevice(GpuSession* session, const PrecisionMember& member, const PrecisionSystem& s,
                       uint64_t cosineType, PrecisionData* data) {
    // Size of the host array, and of the device buffer too unless the kind is the real round trip.
    uint64_t dataBytes = data->values * data->scalarsPerValue * scalarBytes(member.precision);
    bool real = member.kind == PrecisionKind::RealRoundTrip;
    SampleRun run = {};
    run.bufferBytes = dataBytes;
    if (real) {
        run.inputBytes = dataBytes;
        // The round trip needs a second buffer for the spectrum, with length / 2 + 1 complex
        // values per row. A single-precision row of 8 takes 32 bytes as input and 5 * 8 = 40 here.
        // The product covers four axes, so unused ones must have length 1.
        run.bufferBytes = (s.length[0] / 2 + 1) * s.length[1] * s.length[2] * s.length[3] *
                          complexElementBytes(member.precision);
    }
    TransformConfig config = precisionLineConfig(session, member, s, cosineType);
    ResultCode code = createSampleRun(session, config, data->device, nullptr, &run);
    DispatchArgs args = {};
    if (code == kResultSuccess) code = runDispatches(session, &run.app, &args, kForward, 1);
    // The inverse brings the spectrum back to real values and, through inverseToInputBuffer,
    // writes them into the input buffer. That is why the download below reads inputBuffer for this
    // kind.
    if (code == kResultSuccess && real) code = runDispatches(session, &run.app, &args, kInverse, 1);
    if (code == kResultSuccess)
        code = downloadFromBuffer(session, data->device, real ? &run.inputBuffer : &run.buffer, dataBytes);
    // Reached after a failed creation or dispatch as well, so a partly built run is released here
    // too.
    releaseSampleRun(&run);
    return code;
}

// Works in place: ref holds the input on entry and FFTW's result on return. The kind must lead to
// the same transform that runOnDevice performs, including the forward and inverse pair for real
// data.
ResultCode runReference(const PrecisionMember& member, const PrecisionSystem& s, uint64_t cosineType, double* ref) {
    switch (member.kind) {
        case PrecisionKind::RealRoundTrip: return fftwRealRoundTrip(s, ref);
        case PrecisionKind::Cosine: return fftwCosine(s, cosineType, ref);
        case PrecisionKind::Complex: break;
    }
    return fftwComplexForward(s, ref);
}

// One line: a fresh input, the device's result, FFTW's result (only when the device's is there)
// and the distance between them.
PrecisionResult runLine(GpuSession* session, const PrecisionMember& member, const PrecisionSystem& s,
                        uint64_t cosineType) {
    // Zeroed, so a failed line carries its code and zero measures.
    PrecisionResult r = {};
    // Complex values take two scalars; real and cosine values take one. An 8-point complex line
    // thus fills 16 scalars and a cosine line of that size 8.
    PrecisionData data = {nullptr, nullptr, precisionElements(s), member.kind == PrecisionKind::Complex ? 2 : 1};
    uint64_t scalars = data.values * data.scalarsPerValue;
    data.device = malloc(scalars * scalarBytes(member.precision));
    data.ref = static_cast<double*>(fftw_malloc(scalars * sizeof(double)));
    r.code = data.device != nullptr && data.ref != nullptr ? kResultSuccess : kResultAllocationFailed;
    if (r.code == kResultSuccess) {
        fillInputs(member.precision, data.device, data.ref, scalars);
        // The device result overwrites data.device, while ref keeps the input that the reference
        // still needs.
        r.code = runOnDevice(session, member, s, cosineType, &data);
    }
    if (r.code == kResultSuccess) r.code = runReference(member, s, cosineType, data.ref);
    if (r.code == kResultSuccess)
        r.measures = measurePrecision(data.ref, data.device, member.precision, data.values, data.scalarsPerValue);
    // The steps above are chained by r.code instead of returning early, so both arrays are
    // released on failure too.
    free(data.device);
    fftw_free(data.ref);
    return r;
}

}  // namespace

// A member is pure data: title, precision, kind and the function that yields its systems.
// Precision and kind together decide the host element type, the buffers and the FFTW reference, so
// a new test needs a record and no new code path.
const PrecisionMember kPrecisionComplexSingle = {"Spekt/FFTW C2C precision test in single precision", kSampleSingle,
                                                 PrecisionKind::Complex, powerOfTwoPrecisionSystems, false};
const PrecisionMember kPrecisionComplexDouble = {"Spekt/FFTW C2C precision test in double precision", kSampleDouble,
                                                 PrecisionKind::Complex, powerOfTwoPrecisionSystemsDouble, false};
const PrecisionMember kPrecisionComplexHalf = {"Spekt/FFTW C2C precision test in half precision", kSampleHalf,
                                               PrecisionKind::Complex, powerOfTwoPrecisionSystemsHalf, false};
// Shares its list of systems with the double-precision radix member below, whereas the
// power-of-two members each have a list of their own.
const PrecisionMember kPrecisionRadixSingle = {
    "Spekt/FFTW C2C radix 3/5/7/11/13/Bluestein precision test in single precision", kSampleSingle,
    PrecisionKind::Complex, radixPrecisionSystems, true};
const PrecisionMember kPrecisionRealSingle = {"Spekt / FFTW R2C+C2R precision test in single precision",
                                              kSampleSingle, PrecisionKind::RealRoundTrip, realPrecisionSystems,
                                              true};
// Each system of the list is run four times, once per cosine type, so this member prints four
// lines per system.
const PrecisionMember kPrecisionCosineSingle = {
    "Spekt/FFTW R2R DCT-I, II, III and IV precision test in single precision", kSampleSingle, PrecisionKind::Cosine,
    cosinePrecisionSystems, true};
const PrecisionMember kPrecisionCosineDouble = {
    "Spekt/FFTW R2R DCT-I, II, III and IV precision test in double precision", kSampleDouble, PrecisionKind::Cosine,
    cosinePrecisionSystems, true};
const PrecisionMember kPrecisionRadixDouble = {
    "Spekt/FFTW C2C radix 3/5/7/11/13/Bluestein precision test in double precision", kSampleDouble,
    PrecisionKind::Complex, radixPrecisionSystems, true};

TransformConfig precisionLineConfig(GpuSession* session, const PrecisionMember& member, const PrecisionSystem& s,
                                    uint64_t cosineType) {
    TransformConfig c;
    // Fields not set below must read as zero, such as the real-data flags for complex and cosine
    // members.
    memset(&c, 0, sizeof(c));
    c.dimensionCount = s.dimensions;
    for (int a = 0; a < 4; a++) c.axisLength[a] = s.length[a];
    c.deviceRef = &session->device;
    c.contextRef = &session->context;
    c.bufferCount = 1;
    setSamplePrecision(&c, member.precision);
    // Zero for members of the other kinds, which leaves the cosine transform off.
    c.cosineTransformType = cosineType;
    if (member.kind == PrecisionKind::RealRoundTrip) {
        // The input keeps its plain real rows; the inverse writes the result back into it.
        c.realToComplex = 1;
        c.separateInputBuffer = 1;
        c.inverseToInputBuffer = 1;
        c.inputBufferCount = 1;
        // Strides are cumulative products of the real lengths without row padding, matching the
        // tightly packed host array. Lengths 8 x 4 x 2 x 1 give 8, 32, 64, 64.
        c.inputBufferStride[0] = s.length[0];
        for (int a = 1; a < 4; a++) c.inputBufferStride[a] = c.inputBufferStride[a - 1] * s.length[a];
    }
    return c;
}

// Also sets the size of a caller's results array: number of systems times this value.
uint64_t precisionLinesPerSystem(const PrecisionMember& member) {
    return member.kind == PrecisionKind::Cosine ? kCosineTypes : 1;
}

// Walks the systems in order and the cosine types within each system, printing a line as soon as
// it is known. A later failure costs just its own line, but a failure of the very first one ends
// the run. When results is given, it must have room for count times lines records.
ResultCode runPrecisionSystems(GpuSession* session, SampleOutput out, const PrecisionSample& sample,
                               const PrecisionSystem* systems, size_t count, PrecisionResult* results) {
    const PrecisionMember& member = *sample.member;
    printPrecisionHeader(out, sample);
    uint64_t lines = precisionLinesPerSystem(member);
    ResultCode status = kResultSuccess;
    for (size_t i = 0; i < count; i++)
        for (uint64_t t = 0; t < lines; t++) {
            uint64_t cosineType = member.kind == PrecisionKind::Cosine ? t + 1 : 0;
            PrecisionResult r = runLine(session, member, systems[i], cosineType);
            // Stored before the code is checked, so failed lines are recorded as well. For cosine
            // members, system 2 with type 3 goes to index 2 * 4 + 2 = 10. After an early stop the
            // remaining records stay untouched.
            if (results != nullptr) results[i * lines + t] = r;
            status = keepSampleStatus(status, r.code);
            char label[kLabelBytes];
            // Built ahead of the check because the result line and the failure line both use it.
            precisionSystemLabel(member, systems[i], cosineType, label, sizeof(label));
            if (r.code == kResultSuccess) {
                printPrecisionLine(out, label, r.measures);
                continue;
            }
            printSystemFailure(out, label, r.code);
            if (i == 0 && t == 0) return status;  // the member's kind or precision is refused
        }
    return status;
}

ResultCode runPrecisionSample(GpuSession* session, SampleOutput out, const PrecisionSample& sample) {
    // Kept in a local so that the pointer from data() stays valid for the whole run.
    PrecisionList systems = sample.member->systems();
    return runPrecisionSystems(session, out, sample, systems.data(), systems.size(), nullptr);
}
