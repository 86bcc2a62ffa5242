/*
 * Runs three convolution examples through one routine, runExample, steered by a table record that
 * holds the sizes, flags, fill functions and print function of an example. runConvolutionExample
 * finds the record, sets unused axes to 1 and owns the resources. runExample then uploads the
 * kernel, derives the convolution configuration from the kernel's, uploads the input, dispatches
 * once and prints the downloaded result. The fill, size and print functions must agree on one
 * memory layout, which Sizes defines.
 */
#include "sample_convolution.h"

#include <cstdlib>

#include "result_output.h"
#include "transfers.h"
#include "timing.h"

namespace {

typedef unsigned long long ull;

// Layout shared by fills, prints and byte counts. A real row of 32 values has a spectrum of 32 / 2
// + 1 = 17 complex values, or 34 floats, which is the n[0] + 2 used as row length elsewhere. The
// two agree for even lengths: 33 would give 34 floats here but 35 there.
struct Sizes {
    uint64_t n[3];
    bool real;
    uint64_t row() const { return real ? n[0] / 2 + 1 : n[0]; }  // complex values per row
    uint64_t spectrum() const { return row() * n[1] * n[2]; }     // complex values per block
};

struct Example;
typedef void (*FillFunction)(float* host, const Sizes& s);
typedef void (*PrintFunction)(const Example& e, const float* result, const Sizes& s, uint8_t fileOutput,
                              FILE* file);

struct Example {
    uint64_t number;
    const char* header;
    uint64_t dims;
    bool real, zeroRegions, separateInput;
    uint64_t kernelComponents, kernelBatch;  // the kernel application's system
    uint64_t features, kernels;              // convolutionComponents (or 0), kernelCount (or 0)
    uint64_t components;                     // components of the data
    FillFunction fillKernel, fillInput;
    PrintFunction print;
};

// A 3 x 3 matrix of blocks, 1 on the diagonal blocks and 0 elsewhere.
void fillIdentityMatrix(float* host, const Sizes& s) {
    // The kernel is already a spectrum, so a diagonal block holds 1 at each frequency, not at a
    // single point. Blocks 0, 4 and 8 are the diagonal of the 3 x 3 matrix, hence b % 4. The fixed
    // count of 9 must match kernelComponents times kernelBatch in the table, or the loop overruns
    // the host array.
    uint64_t block = s.spectrum();
    for (uint64_t b = 0; b < 9; b++)
        for (uint64_t p = 0; p < block; p++) {
            host[2 * (b * block + p)] = (b % 4 == 0) ? 1.0f : 0.0f;
            host[2 * (b * block + p) + 1] = 0.0f;
        }
}

// Block b (kernel k, component c at b = 2k + c) holds b + 1 everywhere.
void fillConstantBlocks(float* host, const Sizes& s) {
    // The 4 blocks are 2 kernels times 2 components: kernel 0 gets 1 and 2, kernel 1 gets 3 and 4.
    uint64_t block = s.spectrum();
    for (uint64_t b = 0; b < 4; b++)
        for (uint64_t p = 0; p < block; p++) {
            host[2 * (b * block + p)] = static_cast<float>(b + 1);
            host[2 * (b * block + p) + 1] = 0.0f;
        }
}

// Writes the same complex pattern into three components. The real part runs from -3.5 to 3.5 and
// the imaginary part from -1.5 to 1.5; element 5 gets 5 - 3.5 = 1.5 and 1 - 1.5 = -0.5. With the
// identity kernel this is the pattern to look for in the printed result.
void fillCyclingPairs(float* host, const Sizes& s) {
    uint64_t n = s.n[0] * s.n[1] * s.n[2];
    for (uint64_t c = 0; c < 3; c++)
        for (uint64_t l = 0; l < n; l++) {
            host[2 * (c * n + l)] = static_cast<float>(l % 8) - 3.5f;
            host[2 * (c * n + l) + 1] = static_cast<float>(l % 4) - 1.5f;
        }
}

// Column k holds k in the lower half of every axis; the rest lies in the zero regions.
void fillColumnsInLowerHalf(float* host, const Sizes& s) {
    // Rows carry two extra floats because the real data shares its buffer with the spectrum. For
    // 32 x 32 x 32 a row is 34 floats, a plane 1088 and a component 34816, so k = 3 in row y = 1
    // lands at index 37. What the loops skip stays zero from allocateFloats.
    uint64_t row = s.n[0] + 2, plane = row * s.n[1], component = plane * s.n[2];
    for (uint64_t c = 0; c < 3; c++)
        for (uint64_t z = 0; z < s.n[2] / 2; z++)
            for (uint64_t y = 0; y < s.n[1] / 2; y++)
                for (uint64_t k = 0; k < s.n[0] / 2; k++)
                    host[c * component + z * plane + y * row + k] = static_cast<float>(k);
}

// Covers two components without row padding, since the separate input buffer holds plain real
// rows. For 32 x 32 that is 2048 floats, the 8192 bytes inputBytes gives.
void fillOnes(float* host, const Sizes& s) {
    uint64_t n = s.n[0] * s.n[1] * s.n[2] * 2;
    for (uint64_t i = 0; i < n; i++) host[i] = 1.0f;
}

// The row break goes to standard output only.
void rowBreak() { printf("\n"); }

// Complex data has no row padding, so row r of component c starts at complex element c * n + r *
// n[0].
void printComplexRows(const Example&, const float* result, const Sizes& s, uint8_t fileOutput, FILE* file) {
    uint64_t n = s.n[0] * s.n[1] * s.n[2];
    for (uint64_t c = 0; c < 3; c++) {
        printResultLine(fileOutput, file, "\ncoordinate: %llu\n\n", (ull)c);
        for (uint64_t r = 0; r < s.n[1] * s.n[2]; r++) {
            for (uint64_t x = 0; x < s.n[0]; x++) {
                const float* v = &result[2 * (c * n + r * s.n[0] + x)];
                printResultLine(fileOutput, file, "%.6f %.6f ", (double)v[0], (double)v[1]);
            }
            rowBreak();
        }
    }
}

// Rounds up, so 5 gives 3. For even lengths it equals the n / 2 at which the input fill stops and
// the zero regions begin.
uint64_t half(uint64_t n) { return (n + 1) / 2; }

// Prints the part of each axis outside the zero regions, 16 x 16 x 16 values per component for
// lengths of 32. The strides still use full padded rows, as in fillColumnsInLowerHalf.
void printLowerHalves(const Example&, const float* result, const Sizes& s, uint8_t fileOutput, FILE* file) {
    uint64_t row = s.n[0] + 2, plane = row * s.n[1], component = plane * s.n[2];
    for (uint64_t c = 0; c < 3; c++) {
        printResultLine(fileOutput, file, "\ncoordinate: %llu\n\n", (ull)c);
        for (uint64_t z = 0; z < half(s.n[2]); z++)
            for (uint64_t y = 0; y < half(s.n[1]); y++) {
                for (uint64_t x = 0; x < half(s.n[0]); x++)
                    printResultLine(fileOutput, file, "%.6f ", (double)result[c * component + z * plane + y * row + x]);
                rowBreak();
            }
    }
}

// The result holds one set of components per kernel, so kernel k, component c is block k *
// components + c. For 32 x 32, kernel 1, component 0 is block 2 and starts at float 2 * 34 * 32 =
// 2176. The two padding floats at a row's end are not printed.
void printKernelSections(const Example& e, const float* result, const Sizes& s, uint8_t fileOutput, FILE* file) {
    uint64_t row = s.n[0] + 2, block = row * s.n[1] * s.n[2];
    for (uint64_t k = 0; k < e.kernels; k++) {
        printResultLine(fileOutput, file, "\nKernel id: %llu\n\n", (ull)k);
        for (uint64_t c = 0; c < e.components; c++) {
            printResultLine(fileOutput, file, "\ncoordinate: %llu\n\n", (ull)c);
            const float* b = &result[(k * e.components + c) * block];
            for (uint64_t r = 0; r < s.n[1] * s.n[2]; r++) {
                for (uint64_t x = 0; x < s.n[0]; x++) printResultLine(fileOutput, file, "%.6f ", (double)b[r * row + x]);
                rowBreak();
            }
        }
    }
}

// The fill and print functions have block and component counts written into their loops: 9 or 4
// kernel blocks, 3 or 2 components. A change of kernelComponents, kernelBatch or components here
// needs the matching change there.
const Example kExamples[] = {
    {50, "50 - Spekt convolution example with identitiy kernel\n", 1, false, false, false, 9, 1, 3, 0, 3,
     fillIdentityMatrix, fillCyclingPairs, printComplexRows},
    {51, "51 - Spekt zeropadding convolution example with identitiy kernel\n", 3, true, true, false, 9, 1, 3, 0, 3,
     fillIdentityMatrix, fillColumnsInLowerHalf, printLowerHalves},
    {52, "52 - Spekt batched convolution example with identitiy kernel\n", 2, true, false, true, 2, 2, 0, 2, 2,
     fillConstantBlocks, fillOnes, printKernelSections},
};

const Example* exampleOf(uint64_t number) {
    for (const Example& e : kExamples)
        if (e.number == number) return &e;
    return nullptr;
}

// Device buffers and host arrays of one run, released together.
struct Resources {
    // The configurations keep the addresses of these cl_mem fields, so the object must stay in
    // place during a run. After an early return the unused pointers are null and an application
    // may still be zeroed when it reaches destroyTransformApp.
    cl_mem kernel = nullptr, input = nullptr, data = nullptr;
    float *hostKernel = nullptr, *hostInput = nullptr, *result = nullptr;
    TransformApp kernelApp{}, convolutionApp{};
    ~Resources() {
        free(hostKernel);
        free(hostInput);
        free(result);
        if (input != nullptr) clReleaseMemObject(input);
        if (data != nullptr) clReleaseMemObject(data);
        if (kernel != nullptr) clReleaseMemObject(kernel);
        destroyTransformApp(&kernelApp);
        destroyTransformApp(&convolutionApp);
    }
};

// Folds any OpenCL error into one code. On failure the handle is null, so the destructor of
// Resources skips it.
ResultCode createBuffer(GpuSession* session, uint64_t bytes, cl_mem* buffer) {
    cl_int error = CL_SUCCESS;
    *buffer = clCreateBuffer(session->context, CL_MEM_READ_WRITE, bytes, nullptr, &error);
    return error == CL_SUCCESS ? kResultSuccess : kResultCreateBufferFailed;
}

// Zeroed memory matters: fillColumnsInLowerHalf leaves padding and upper halves unwritten. Asking
// for at least one byte keeps a null result meaning failure.
float* allocateFloats(uint64_t bytes) { return static_cast<float*>(calloc(bytes > 0 ? bytes : 1, 1)); }

// Builds the configuration of the kernel application, which runExample also copies as the base of
// the convolution. No buffer is set, and the device and context are passed by address, so the
// session must outlive the applications.
TransformConfig kernelConfiguration(GpuSession* session, const Example& e, const Sizes& s) {
    TransformConfig c{};
    c.dimensionCount = e.dims;
    for (uint64_t a = 0; a < 3; a++) c.axisLength[a] = s.n[a];
    c.realToComplex = e.real;
    c.componentCount = e.kernelComponents;
    c.batchCount = e.kernelBatch;
    c.deviceRef = &session->device;
    c.contextRef = &session->context;
    c.normalizeInverse = 1;
    c.kernelAppFlag = 1;
    if (e.zeroRegions)
        for (uint64_t a = 0; a < 3; a++) {
            // For a length of 32 the region runs from 16 to 32, the half that
            // fillColumnsInLowerHalf leaves at zero.
            c.zeroPadAxis[a] = 1;
            c.zeroPadStart[a] = s.n[a] / 2;
            c.zeroPadEnd[a] = s.n[a];
        }
    return c;
}

// The bytes of the data buffer (the output buffer of example 52) and of its input buffer.
uint64_t dataBytes(const Example& e, const Sizes& s) {
    // The doubling makes room for the results of both kernels of example 52: 17 * 32 complex
    // values * 2 components * 8 bytes = 8704, times 2 = 17408.
    uint64_t bytes = s.spectrum() * e.components * 8;
    return e.separateInput ? bytes * 2 : bytes;
}
uint64_t inputBytes(const Example& e, const Sizes& s) { return s.n[0] * s.n[1] * s.n[2] * e.components * 4; }

ResultCode runExample(GpuSession* session, uint8_t fileOutput, FILE* file, const Example& e, const Sizes& s,
                      Resources* r) {
    printResultLine(fileOutput, file, "%s", e.header);
    TransformConfig kernelConfig = kernelConfiguration(session, e, s);
    // Eight bytes per complex single. Example 50 needs 9 * 2^23 * 8 bytes, printed as 576 MB; the
    // shift rounds down, so example 52 with its 17408 bytes prints 0.
    uint64_t kernelBytes = e.kernelComponents * e.kernelBatch * s.spectrum() * 8;
    if (createBuffer(session, kernelBytes, &r->kernel) != kResultSuccess) return kResultCreateBufferFailed;
    printResultLine(fileOutput, file, "Total memory needed for kernel: %llu MB\n", (ull)(kernelBytes >> 20));
    if ((r->hostKernel = allocateFloats(kernelBytes)) == nullptr) return kResultAllocationFailed;
    e.fillKernel(r->hostKernel, s);
    // The host values already are the spectrum, so they go straight to the buffer and the kernel
    // application is created but not dispatched.
    ResultCode result = uploadToBuffer(session, r->hostKernel, &r->kernel, kernelBytes);
    if (result == kResultSuccess) result = createTransformApp(&r->kernelApp, kernelConfig);
    if (result != kResultSuccess) return result;

    // The copy carries over lengths, zero regions and normalization, so kernel and data describe
    // the same system. The flag and the counts that differ are reset below, such as 9 kernel
    // components to 3 data components.
    TransformConfig config = kernelConfig;
    config.kernelAppFlag = 0;
    config.convolution = 1;
    config.kernelBuffer = &r->kernel;
    // Sizes are passed by address. kernelBytes, inBytes and bytes are declared at function level
    // so that they stay valid through creation and dispatch.
    config.kernelBufferSizes = &kernelBytes;
    if (e.features > 0) config.convolutionComponents = e.features;
    if (e.kernels > 0) config.kernelCount = e.kernels;
    config.componentCount = e.components;
    config.batchCount = 1;
    uint64_t bytes = dataBytes(e, s), inBytes = inputBytes(e, s);
    if (e.separateInput) {
        if (createBuffer(session, inBytes, &r->input) != kResultSuccess) return kResultCreateBufferFailed;
        config.separateInputBuffer = 1;
        config.inputBuffer = &r->input;
        config.inputBufferSizes = &inBytes;
    }
    if (createBuffer(session, bytes, &r->data) != kResultSuccess) return kResultCreateBufferFailed;
    config.buffer = &r->data;
    config.bufferSizes = &bytes;
    printResultLine(fileOutput, file, "Total memory needed for buffer: %llu MB\n", (ull)(bytes >> 20));
    // With a separate input the upload goes to that buffer in its smaller, unpadded size, and the
    // data buffer receives just the result.
    uint64_t hostBytes = e.separateInput ? inBytes : bytes;
    if ((r->hostInput = allocateFloats(hostBytes)) == nullptr) return kResultAllocationFailed;
    e.fillInput(r->hostInput, s);
    result = uploadToBuffer(session, r->hostInput, e.separateInput ? &r->input : &r->data, hostBytes);
    if (result == kResultSuccess) result = createTransformApp(&r->convolutionApp, config);
    DispatchArgs args{};
    if (result == kResultSuccess) result = runDispatches(session, &r->convolutionApp, &args, kForward, 1);
    if (result != kResultSuccess) return result;
    // Sized by the data buffer, not by the input, because the result may be larger: 17408 against
    // 8192 bytes in example 52.
    if ((r->result = allocateFloats(bytes)) == nullptr) return kResultAllocationFailed;
    result = downloadFromBuffer(session, r->result, &r->data, bytes);
    if (result == kResultSuccess) e.print(e, r->result, s, fileOutput, file);
    return result;
}

const uint64_t kLengths50[3] = {8388608, 1, 1};
const uint64_t kLengths51[3] = {32, 32, 32};
const uint64_t kLengths52[3] = {32, 32, 1};

}  // namespace

ResultCode runConvolutionExample(GpuSession* session, uint8_t fileOutput, FILE* resultFile, uint64_t number,
                                 const uint64_t lengths[3]) {
    const Example* e = exampleOf(number);
    if (e == nullptr) return kResultNotSupportedYet;
    // Axes beyond the example's dimension count become 1, since the size products multiply three
    // lengths.
    Sizes s{{lengths[0], e->dims > 1 ? lengths[1] : 1, e->dims > 2 ? lengths[2] : 1}, e->real};
    // Lives until the return, so buffers and applications are released on success and on failure
    // alike.
    Resources r;
    return runExample(session, fileOutput, resultFile, *e, s, &r);
}

ResultCode sampleConvolutionIdentity(GpuSession* session, uint8_t fileOutput, FILE* resultFile) {
    return runConvolutionExample(session, fileOutput, resultFile, 50, kLengths50);
}

ResultCode sampleConvolutionZeroPadding(GpuSession* session, uint8_t fileOutput, FILE* resultFile) {
    return runConvolutionExample(session, fileOutput, resultFile, 51, kLengths51);
}

ResultCode sampleConvolutionBatched(GpuSession* session, uint8_t fileOutput, FILE* resultFile) {
    return runConvolutionExample(session, fileOutput, resultFile, 52, kLengths52);
}
