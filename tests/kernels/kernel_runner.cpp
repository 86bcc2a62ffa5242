// Runs one generated kernel with plain OpenCL: builds it, binds its buffers
// in the signature's order (inputs, outputs, twiddleLUT, PushConsts) and
// launches it once.
#include <cstring>

#include "common/ocl_test_env.h"
#include "kernel_fixture.h"

namespace {

// Lays the values out as the device sees them: consecutive real, imaginary pairs, two doubles for
// a complexBytes of 16 and two floats otherwise. The vector is sized by complexBytes while the
// float branch steps by 8, so callers must pass 16 or 8.
std::vector<unsigned char> pack(const std::vector<std::complex<double>>& v, int64_t complexBytes) {
    std::vector<unsigned char> bytes(v.size() * complexBytes);
    for (size_t i = 0; i < v.size(); i++) {
        if (complexBytes == 16) {
            double p[2] = {v[i].real(), v[i].imag()};
            memcpy(&bytes[i * 16], p, 16);
        } else {
            // The narrowing rounds each part to float, so a float kernel starts from slightly
            // different values than the double input held by the caller.
            float p[2] = {(float)v[i].real(), (float)v[i].imag()};
            memcpy(&bytes[i * 8], p, 8);
        }
    }
    return bytes;
}

// Inverse of pack under the same complexBytes rule; widening float to double is exact, so it adds
// no error of its own.
std::vector<std::complex<double>> unpack(const unsigned char* bytes, size_t n, int64_t complexBytes) {
    std::vector<std::complex<double>> v(n);
    for (size_t i = 0; i < n; i++) {
        if (complexBytes == 16) {
            double p[2];
            memcpy(p, bytes + i * 16, 16);
            v[i] = {p[0], p[1]};
        } else {
            float p[2];
            memcpy(p, bytes + i * 8, 8);
            v[i] = {p[0], p[1]};
        }
    }
    return v;
}

// Owns the OpenCL objects of one run, so every early return in runKernel releases what exists so
// far; members still null are skipped. Must not be copied, since both copies would release the
// same handles.
struct Resources {
    cl_program program = nullptr;
    cl_kernel kernel = nullptr;
    cl_mem buffers[3] = {nullptr, nullptr, nullptr};
    ~Resources() {
        for (cl_mem b : buffers)
            if (b) clReleaseMemObject(b);
        if (kernel) clReleaseKernel(kernel);
        if (program) clReleaseProgram(program);
    }
};

// Asks for the log's size first, then fetches it. The size counts the terminating NUL, so the
// returned string ends with one.
std::string buildLog(cl_program program, cl_device_id device) {
    size_t size = 0;
    clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size);
    std::string log(size, '\0');
    clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, size, &log[0], nullptr);
    return log;
}

}  // namespace

std::vector<std::complex<double>> runKernel(const KernelCase& c, const GeneratedKernel& k,
                                            const std::vector<std::complex<double>>& input,
                                            std::string* error) {
    const OclTestEnv* env = oclTestEnv();
    if (env == nullptr) {
        *error = "no device";
        return {};
    }
    Resources r;
    cl_int err = CL_SUCCESS;
    const char* text = k.source.c_str();
    r.program = clCreateProgramWithSource(env->context, 1, &text, nullptr, &err);
    // The short circuit keeps clBuildProgram from being called on a program that was not created.
    if (err != CL_SUCCESS || clBuildProgram(r.program, 1, &env->device, nullptr, nullptr, nullptr) != CL_SUCCESS) {
        *error = "build failed:\n" + buildLog(r.program, env->device);
        return {};
    }
    r.kernel = clCreateKernel(r.program, "Spekt_main", &err);
    if (err != CL_SUCCESS) {
        *error = "no kernel Spekt_main";
        return {};
    }
    // Each buffer holds its offset's worth of elements in front of the data.
    const int64_t inOffset = c.inputOffsetElements, outOffset = c.outputOffsetElements;
    // The 7+7i filler in front makes a kernel that ignores its input offset read wrong values.
    // With an offset of 3, elements 0 to 2 are filler and the data starts at element 3.
    std::vector<std::complex<double>> inHost(inOffset, {7, 7});
    inHost.insert(inHost.end(), input.begin(), input.end());
    std::vector<unsigned char> inBytes = pack(inHost, k.complexBytes);
    // In place the output is the input buffer, so its size follows the input offset; a separate
    // buffer is sized by the output offset instead.
    const size_t outCount = c.separateOutput ? outOffset + input.size() : inHost.size();
    r.buffers[0] = clCreateBuffer(env->context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, inBytes.size(),
                                  inBytes.data(), &err);
    if (c.separateOutput) {
        // Prefilled so that positions the kernel leaves alone can be recognised by their value,
        // which expectedOutput counts on.
        std::vector<std::complex<double>> sentinel(outCount, {kOutputSentinel, kOutputSentinel});
        std::vector<unsigned char> outBytes = pack(sentinel, k.complexBytes);
        r.buffers[1] = clCreateBuffer(env->context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, outBytes.size(),
                                      outBytes.data(), &err);
    }
    // In place, the same buffer is bound to both parameters and buffers[1] stays null, so it is
    // released once.
    cl_mem output = c.separateOutput ? r.buffers[1] : r.buffers[0];
    cl_uint arg = 0;
    clSetKernelArg(r.kernel, arg++, sizeof(cl_mem), &r.buffers[0]);
    clSetKernelArg(r.kernel, arg++, sizeof(cl_mem), &output);
    // The table parameter exists only in this case; the running index then puts PushConsts at
    // argument 3 instead of 2.
    if (c.twiddleTable) {
        r.buffers[2] = clCreateBuffer(env->context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, k.table.size(),
                                      const_cast<unsigned char*>(k.table.data()), &err);
        clSetKernelArg(r.kernel, arg++, sizeof(cl_mem), &r.buffers[2]);
    }
    if (k.pushConstantBytes > 0) {
        // Entries in the kernel's order: the shifts in groups, then the offsets in elements.
        std::vector<uint64_t> entries;
        if (c.workGroupShifts) {
            // Sequences advance along y on axis 0 and along x on axis 1, so the skipped groups go
            // into that one shift.
            entries.push_back(c.axis == 0 ? 0 : (uint64_t)c.skippedGroups);
            entries.push_back(c.axis == 0 ? (uint64_t)c.skippedGroups : 0);
            entries.push_back(0);
        }
        if (c.pushOffsets) {
            entries.push_back((uint64_t)inOffset);
            entries.push_back((uint64_t)outOffset);
        }
        // The block has the size the generator reported, and the loop stops at its end. Three
        // shifts and two offsets fill 20 bytes at width 4 or 40 at width 8.
        std::vector<unsigned char> block(k.pushConstantBytes, 0);
        const size_t width = c.wideIndexing ? 8 : 4;
        for (size_t i = 0; i < entries.size() && (i + 1) * width <= block.size(); i++) {
            // Copying from a real 32-bit value takes the low half whatever the byte order; entries
            // must fit in 32 bits unless indexing is wide.
            uint32_t narrow = (uint32_t)entries[i];
            memcpy(&block[i * width], c.wideIndexing ? (const void*)&entries[i] : (const void*)&narrow, width);
        }
        err = clSetKernelArg(r.kernel, arg++, block.size(), block.data());
        if (err != CL_SUCCESS) {
            *error = "push constants rejected: " + std::to_string(err);
            return {};
        }
    }
    // No global offset is passed, so ids start at 0 even when groups are skipped; the shifts alone
    // move the launch.
    err = clEnqueueNDRangeKernel(env->queue, r.kernel, 3, nullptr, k.global, k.local, 0, nullptr, nullptr);
    if (err != CL_SUCCESS) {
        *error = "launch failed: " + std::to_string(err);
        return {};
    }
    std::vector<unsigned char> result(outCount * k.complexBytes);
    // The blocking read returns once the bytes have arrived, so they can be unpacked at once.
    err = clEnqueueReadBuffer(env->queue, output, CL_TRUE, 0, result.size(), result.data(), 0, nullptr, nullptr);
    if (err != CL_SUCCESS) {
        *error = "read failed";
        return {};
    }
    std::vector<std::complex<double>> all = unpack(result.data(), outCount, k.complexBytes);
    // Drops the elements in front of the data. With separate output and an output offset of 5,
    // elements 5 to 5 + input.size() - 1 are returned; in place the input offset applies.
    const int64_t start = c.separateOutput ? outOffset : inOffset;
    return std::vector<std::complex<double>>(all.begin() + start, all.begin() + start + input.size());
}
