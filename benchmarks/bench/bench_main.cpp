// spekt_bench: milliseconds per forward+inverse pair of batched 1-D complex transforms in place,
// Spekt beside FFTW (host, as many threads as the device has compute units, FFTW_MEASURE) and,
// when the build found it, clFFT on the same device, interleaved per size. Per library: cold
// creation time (the PoCL kernel cache is off unless POCL_KERNEL_CACHE is set), the first pair,
// the median of several back-to-back batches of pairs with one clFinish each, GiB/s, GFLOP/s
// (5 N log2 N per transform) and the relative L2 error of one forward against FFTW in double.
//
//   build/spekt_bench [-d device] [-mib buffer MiB] [-n 8,64,...] [-precision single,double]
//                     [-batches 7] [-pairs 5] [-threads t] [-plan-seconds s]
//                     [-csv file] [-json file]
#include <CL/cl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "bench_options.h"
#include "bench_run.h"

namespace {

std::string deviceText(cl_device_id device, cl_device_info what) {
    char text[512] = {0};
    clGetDeviceInfo(device, what, sizeof(text) - 1, text, nullptr);
    return text;
}

bool openDevice(int index, BenchDevice* d, BenchInfo* info) {
    cl_platform_id platforms[16];
    cl_uint platformCount = 0;
    if (clGetPlatformIDs(16, platforms, &platformCount) != CL_SUCCESS) return false;
    int seen = 0;
    for (cl_uint p = 0; p < platformCount && p < 16; p++) {
        cl_device_id devices[16];
        cl_uint count = 0;
        if (clGetDeviceIDs(platforms[p], CL_DEVICE_TYPE_ALL, 16, devices, &count) != CL_SUCCESS) continue;
        for (cl_uint k = 0; k < count && k < 16; k++, seen++) {
            if (seen != index) continue;
            char name[256] = {0};
            clGetPlatformInfo(platforms[p], CL_PLATFORM_NAME, sizeof(name) - 1, name, nullptr);
            info->platform = name;
            d->device = devices[k];
            clGetDeviceInfo(d->device, CL_DEVICE_MAX_COMPUTE_UNITS, sizeof(cl_uint), &d->computeUnits, nullptr);
            cl_int err = CL_SUCCESS;
            d->context = clCreateContext(nullptr, 1, &d->device, nullptr, nullptr, &err);
            if (err != CL_SUCCESS) return false;
            d->queue = clCreateCommandQueue(d->context, d->device, 0, &err);
            return err == CL_SUCCESS;
        }
    }
    return false;
}

std::vector<double> randomInput(uint64_t values) {
    std::vector<double> v(values);
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (double& x : v) x = uniform(gen);
    return v;
}

std::vector<std::unique_ptr<Peer>> freshPeers(const BenchDevice& d, const BenchOptions& o) {
    std::vector<std::unique_ptr<Peer>> peers;
    peers.push_back(makeSpektPeer(d));
    if (std::unique_ptr<Peer> clfft = makeClfftPeer(d)) peers.push_back(std::move(clfft));
    peers.push_back(makeFftwPeer(o.threads, o.planSeconds));
    return peers;
}

bool writeFile(const std::string& path, const BenchInfo& info, const std::vector<SystemResult>& results,
               void (*write)(FILE*, const BenchInfo&, const std::vector<SystemResult>&)) {
    if (path.empty()) return true;
    FILE* f = fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    write(f, info, results);
    return fclose(f) == 0;
}

bool writeResults(const BenchOptions& o, const BenchInfo& info, const std::vector<SystemResult>& results) {
    return writeFile(o.csvPath, info, results, writeCsv) && writeFile(o.jsonPath, info, results, writeJson);
}

}  // namespace

int main(int argc, char** argv) {
    // Before OpenCL starts: creation times then include compilation.
    setenv("POCL_KERNEL_CACHE", "0", 0);
    BenchOptions o;
    if (!parseBenchOptions(argc, argv, &o)) {
        fprintf(stderr, "%s", benchUsage(argv[0]).c_str());
        return 1;
    }
    BenchDevice d;
    BenchInfo info;
    if (!openDevice(o.device, &d, &info)) {
        fprintf(stderr, "no OpenCL device %d\n", o.device);
        return 1;
    }
    info.device = deviceText(d.device, CL_DEVICE_NAME);
    info.driver = deviceText(d.device, CL_DRIVER_VERSION);
    info.computeUnits = d.computeUnits;
    if (o.threads <= 0) o.threads = static_cast<int>(d.computeUnits);
    info.fftwThreads = o.threads;
    info.bufferBytes = o.bufferBytes;
    info.batches = o.method.batches;
    info.pairsPerBatch = o.method.pairsPerBatch;
    info.kernelCache = getenv("POCL_KERNEL_CACHE");

    std::vector<SystemResult> results;
    for (bool isDouble : o.precisions)
        for (uint64_t n : o.lengths) {
            uint64_t elementBytes = 2 * (isDouble ? sizeof(double) : sizeof(float));
            uint64_t batch = std::max<uint64_t>(1, o.bufferBytes / elementBytes / n);
            std::vector<double> input = randomInput(2 * n * batch);
            BenchSystem s{n, batch, isDouble, &input};
            results.push_back(measureSystem(freshPeers(d, o), s, o.method));
            printTable(stdout, info, {results.back()});
            fflush(stdout);
            // Rewritten after every size, so a run stopped or killed keeps what it measured.
            writeResults(o, info, results);
        }
    printf("\nsummary\n");
    printTable(stdout, info, results);
    bool written = writeResults(o, info, results);
    clReleaseCommandQueue(d.queue);
    clReleaseContext(d.context);
    if (!written) fprintf(stderr, "could not write the CSV or JSON file\n");
    return written ? 0 : 1;
}
