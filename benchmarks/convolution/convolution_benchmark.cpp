// spekt_convolution_benchmark: milliseconds of one 2-D single-precision complex convolution with
// one component (default 4096 x 4096), done three ways in the same run on the same device:
//   spekt one dispatch   the convolution application (forward, kernel multiplication, inverse
//                        in one forward dispatch)
//   spekt separate       Spekt forward dispatch, a plain OpenCL multiplication kernel, Spekt
//                        inverse dispatch
//   clFFT separate       clFFT forward, the same multiplication kernel, clFFT backward
// with the relative L2 distance of the separate results from the one-dispatch result. The kernel
// spectrum comes from a kernel application (kernelAppFlag) for the convolution and from Spekt's
// forward transform for the separate runs, so that each is in the order its run expects.
//
//   build/spekt_convolution_benchmark [-d device] [-x n0] [-y n1] [-p repetitions]
#include <CL/cl.h>
#include <clFFT.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "peer.h"
#include "spekt/spekt.h"

namespace {

struct Options {
    int device = 0;
    uint64_t n0 = 4096, n1 = 4096;
    uint64_t repetitions = 5;
};

// Reads flag and value in steps of two and stops at the first unknown flag. A value that is not a
// number becomes 0, which the final check rejects for the lengths and the repetitions, while for
// -d it selects device 0.
bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* flag = argv[i];
        uint64_t value = strtoull(argv[i + 1], nullptr, 10);
        if (strcmp(flag, "-d") == 0) o->device = static_cast<int>(value);
        else if (strcmp(flag, "-x") == 0) o->n0 = value;
        else if (strcmp(flag, "-y") == 0) o->n1 = value;
        else if (strcmp(flag, "-p") == 0) o->repetitions = value;
        else return false;
    }
    // argc counts the program name, so complete pairs make it odd: "-x 512" gives 3. A flag
    // without a value makes it even and fails here. Repetitions must not be zero because the
    // elapsed time is divided by them.
    return argc % 2 == 1 && o->repetitions > 0 && o->n0 > 0 && o->n1 > 0;
}

// The multiplication a caller writes by hand around separate transforms.
const char* kMultiplySource =
    "__kernel void multiplySpectra(__global float2* data, __global const float2* kernelSpectrum) {\n"
    "    size_t i = get_global_id(0);\n"
    "    float2 a = data[i], b = kernelSpectrum[i];\n"
    "    data[i] = (float2)(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);\n"
    "}\n";

// Owns the program and kernel of the hand-written multiplication, which both separate runs use.
// build has to succeed before enqueue is called; the handles start as null so that the destructor
// can release whatever a partly failed build left behind.
struct Multiply {
    cl_program program = nullptr;
    cl_kernel kernel = nullptr;
    ~Multiply() {
        if (kernel != nullptr) clReleaseKernel(kernel);
        if (program != nullptr) clReleaseProgram(program);
    }
    bool build(const Device& d, cl_mem* data, cl_mem* spectrum) {
        cl_int err = CL_SUCCESS;
        program = clCreateProgramWithSource(d.context, 1, &kMultiplySource, nullptr, &err);
        if (err != CL_SUCCESS || clBuildProgram(program, 1, &d.device, nullptr, nullptr, nullptr) != CL_SUCCESS)
            return false;
        kernel = clCreateKernel(program, "multiplySpectra", &err);
        // The arguments stay set on the kernel, so each later enqueue multiplies the same two
        // buffers in place. Another data buffer would need the arguments set again.
        return err == CL_SUCCESS && clSetKernelArg(kernel, 0, sizeof(cl_mem), data) == CL_SUCCESS &&
               clSetKernelArg(kernel, 1, sizeof(cl_mem), spectrum) == CL_SUCCESS;
    }
    bool enqueue(cl_command_queue queue, uint64_t elements) {
        // One work-item handles one complex element, so the global size is the element count, not
        // the float count. The null local size leaves the work-group size to the OpenCL
        // implementation.
        size_t global = static_cast<size_t>(elements);
        return clEnqueueNDRangeKernel(queue, kernel, 1, nullptr, &global, nullptr, 0, nullptr, nullptr) == CL_SUCCESS;
    }
};

struct System {
    uint64_t n0, n1;
    uint64_t elements() const { return n0 * n1; }
    // Each element is two 4-byte floats. The default 4096 x 4096 has 16777216 elements and takes
    // 134217728 bytes per buffer.
    uint64_t bytes() const { return elements() * 8; }
};

// The configuration stores addresses, not copies, of the device, context, buffer handle and byte
// count. The caller's variables must therefore outlive its use, and a temporary must not be passed
// for them.
TransformConfig configFor(Device& d, const System& s, cl_mem* buffer, uint64_t* bytes) {
    TransformConfig c{};
    c.dimensionCount = 2;
    c.axisLength[0] = s.n0;
    c.axisLength[1] = s.n1;
    // The distances compare results without rescaling, so the runs must agree in scale. clFFT's
    // backward transform divides by the number of elements by default.
    c.normalizeInverse = 1;
    c.deviceRef = &d.device;
    c.contextRef = &d.context;
    c.buffer = buffer;
    c.bufferSizes = bytes;
    return c;
}

// ok turns true only after the timed repetitions have finished, so result can already be filled
// while ok is still false. ms is the average of one convolution.
struct Timing {
    bool ok = false;
    double ms = 0;
    std::vector<float> result;
};

// One untimed convolution, then `repetitions` timed ones with one clFinish; the data is written
// before each measurement and read after it.
template <class Convolve>
Timing timeConvolutions(Device& d, cl_mem data, const std::vector<float>& input, uint64_t repetitions,
                        Convolve convolve) {
    // The result is read after the untimed convolution, so it holds exactly one application of the
    // kernel. The timed repetitions do not rewrite the input: each one works on the output of the
    // one before.
    Timing t;
    size_t bytes = input.size() * sizeof(float);
    clEnqueueWriteBuffer(d.queue, data, CL_TRUE, 0, bytes, input.data(), 0, nullptr, nullptr);
    // Waiting here and reading with a blocking call leaves the queue empty when the clock starts,
    // so first-use costs stay outside the timing.
    if (!convolve() || clFinish(d.queue) != CL_SUCCESS) return t;
    t.result.resize(input.size());
    clEnqueueReadBuffer(d.queue, data, CL_TRUE, 0, bytes, t.result.data(), 0, nullptr, nullptr);
    double start = secondsNow();
    for (uint64_t r = 0; r < repetitions; r++)
        if (!convolve()) return t;
    // The convolutions above were only enqueued. Without this wait the clock would stop before the
    // device had done the work.
    if (clFinish(d.queue) != CL_SUCCESS) return t;
    t.ms = (secondsNow() - start) * 1000.0 / static_cast<double>(repetitions);
    t.ok = true;
    return t;
}

// Relative L2 distance with b as the reference. Differing sizes or an all-zero b give infinity, so
// an unusable comparison cannot look like a close match.
double distance(const std::vector<float>& a, const std::vector<float>& b) {
    long double diff = 0, norm = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        diff += (long double)(a[i] - b[i]) * (a[i] - b[i]);
        norm += (long double)b[i] * b[i];
    }
    return a.size() == b.size() && norm > 0 ? static_cast<double>(std::sqrt(diff / norm)) : INFINITY;
}

void report(const char* name, const Timing& t, const Timing* reference) {
    if (!t.ok) {
        printf("%-20s failed\n", name);
        return;
    }
    // The one-dispatch row has nothing to be compared with and passes null. The other rows pass it
    // as reference only when it succeeded, since a failed run may have an empty result.
    if (reference == nullptr) printf("%-20s %10.2f ms\n", name, t.ms);
    else printf("%-20s %10.2f ms   distance from one dispatch %.2e\n", name, t.ms, distance(t.result, reference->result));
}

// `spatial` written to `buffer` and transformed forward there, by a kernel application or a
// plain transform of the system.
bool spectrumOf(Device& d, const System& s, cl_mem buffer, const std::vector<float>& spatial, bool kernelApp,
                DispatchArgs* args) {
    uint64_t bytes = s.bytes();
    TransformConfig c = configFor(d, s, &buffer, &bytes);
    c.kernelAppFlag = kernelApp;
    TransformApp app{};
    if (createTransformApp(&app, c) != kResultSuccess) return false;
    clEnqueueWriteBuffer(d.queue, buffer, CL_TRUE, 0, bytes, spatial.data(), 0, nullptr, nullptr);
    // The wait comes before the application is destroyed, so its enqueued work is finished by then
    // and the spectrum is complete in the caller's buffer.
    bool ok = dispatchTransform(&app, kForward, args) == kResultSuccess && clFinish(d.queue) == CL_SUCCESS;
    destroyTransformApp(&app);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, &o)) {
        fprintf(stderr, "usage: %s [-d device] [-x n0] [-y n1] [-p repetitions]\n", argv[0]);
        return 2;
    }
    Device d;
    if (!openDevice(o.device, &d)) {
        fprintf(stderr, "no OpenCL device %d\n", o.device);
        return 1;
    }
    System s{o.n0, o.n1};
    // A fixed seed gives the same data on every run. Input and spatial kernel are drawn one after
    // the other from the same generator, so they differ from each other.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> input(2 * s.elements()), spatial(2 * s.elements());
    for (float& v : input) v = uniform(random);
    for (float& v : spatial) v = uniform(random);
    cl_int err = CL_SUCCESS;
    cl_mem data = clCreateBuffer(d.context, CL_MEM_READ_WRITE, s.bytes(), nullptr, &err);
    // Two buffers hold the spectrum of the same spatial kernel because the element order differs:
    // this one serves the one-dispatch convolution, plainKernel the separate multiplication.
    cl_mem kernel = clCreateBuffer(d.context, CL_MEM_READ_WRITE, s.bytes(), nullptr, &err);
    cl_mem plainKernel = clCreateBuffer(d.context, CL_MEM_READ_WRITE, s.bytes(), nullptr, &err);
    uint64_t bytes = s.bytes(), kernelBytes = s.bytes();
    DispatchArgs args{};
    // One set of arguments serves all Spekt dispatches below, so they go to the same in-order
    // queue as the multiplication and need no events between the steps.
    args.queue = &d.queue;
    // The spectra of one spatial kernel: in the convolution's order from a kernel application,
    // in natural order from a plain forward transform.
    if (!spectrumOf(d, s, kernel, spatial, true, &args) || !spectrumOf(d, s, plainKernel, spatial, false, &args)) {
        fprintf(stderr, "kernel spectra failed\n");
        return 1;
    }
    printf("2-D %llu x %llu single-precision complex convolution, one component, %llu repetitions\n",
           (unsigned long long)s.n0, (unsigned long long)s.n1, (unsigned long long)o.repetitions);

    TransformConfig convolution = configFor(d, s, &data, &bytes);
    convolution.convolution = 1;
    convolution.kernelBuffer = &kernel;
    convolution.kernelBufferSizes = &kernelBytes;
    // Stays in scope for the whole of main because the lambda below dispatches it by reference. If
    // creation fails, fused keeps ok = false and the separate runs still take place.
    TransformApp oneDispatch{};
    ResultCode created = createTransformApp(&oneDispatch, convolution);
    Timing fused;
    if (created == kResultSuccess)
        fused = timeConvolutions(d, data, input, o.repetitions,
                                 [&] { return dispatchTransform(&oneDispatch, kForward, &args) == kResultSuccess; });
    else
        printf("convolution application: result %u\n", created);
    report("spekt one dispatch", fused, nullptr);

    Multiply multiply;
    bool multiplyBuilt = multiply.build(d, &data, &plainKernel);
    TransformConfig plain = configFor(d, s, &data, &bytes);
    TransformApp transform{};
    Timing separate;
    // The multiplication pairs elements by index, so the forward transform must produce the order
    // plainKernel is in. Both come from configFor without kernelAppFlag. The && chain stops a
    // convolution at its first failed step.
    if (multiplyBuilt && createTransformApp(&transform, plain) == kResultSuccess)
        separate = timeConvolutions(d, data, input, o.repetitions, [&] {
            return dispatchTransform(&transform, kForward, &args) == kResultSuccess &&
                   multiply.enqueue(d.queue, s.elements()) &&
                   dispatchTransform(&transform, kInverse, &args) == kResultSuccess;
        });
    report("spekt separate", separate, fused.ok ? &fused : nullptr);

    clfftSetupData setupData;
    clfftInitSetupData(&setupData);
    clfftPlanHandle plan = 0;
    size_t lengths[2] = {static_cast<size_t>(s.n0), static_cast<size_t>(s.n1)};
    cl_command_queue queue = d.queue;
    Timing peer;
    // Setup comes first, and baking last, after the settings it builds from. Any failure leaves
    // planned false, and the clFFT row is then reported as failed.
    bool planned = clfftSetup(&setupData) == CLFFT_SUCCESS &&
                   clfftCreateDefaultPlan(&plan, d.context, CLFFT_2D, lengths) == CLFFT_SUCCESS &&
                   clfftSetPlanPrecision(plan, CLFFT_SINGLE) == CLFFT_SUCCESS &&
                   clfftSetLayout(plan, CLFFT_COMPLEX_INTERLEAVED, CLFFT_COMPLEX_INTERLEAVED) == CLFFT_SUCCESS &&
                   clfftSetResultLocation(plan, CLFFT_INPLACE) == CLFFT_SUCCESS &&
                   clfftBakePlan(plan, 1, &queue, nullptr, nullptr) == CLFFT_SUCCESS;
    // The multiplication kernel is reused with its arguments unchanged, so this run has to work on
    // the same data buffer. timeConvolutions writes the input again first, which removes what the
    // earlier run left there.
    if (planned && multiplyBuilt)
        peer = timeConvolutions(d, data, input, o.repetitions, [&] {
            return clfftEnqueueTransform(plan, CLFFT_FORWARD, 1, &queue, 0, nullptr, nullptr, &data, nullptr,
                                         nullptr) == CLFFT_SUCCESS &&
                   multiply.enqueue(queue, s.elements()) &&
                   clfftEnqueueTransform(plan, CLFFT_BACKWARD, 1, &queue, 0, nullptr, nullptr, &data, nullptr,
                                         nullptr) == CLFFT_SUCCESS;
        });
    report("clFFT separate", peer, fused.ok ? &fused : nullptr);
    if (plan != 0) clfftDestroyPlan(&plan);
    clfftTeardown();

    destroyTransformApp(&oneDispatch);
    destroyTransformApp(&transform);
    clReleaseMemObject(data);
    clReleaseMemObject(kernel);
    clReleaseMemObject(plainKernel);
    closeDevice(&d);
    // The exit status depends on the two Spekt runs only; a failed clFFT run shows in its output
    // row but still ends with 0.
    return fused.ok && separate.ok ? 0 : 1;
}
