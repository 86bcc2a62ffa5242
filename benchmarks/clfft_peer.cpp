// clFFT (Debian libclfft-dev) as a benchmark peer: the same buffer layout, in place, batched.
#include <clFFT.h>

#include "peer.h"

namespace {

// The queue runs in order, so each backward transform follows its forward without events. The loop
// only enqueues; the single clFinish makes the call return once the device is done, so a caller's
// clock covers the execution.
bool pairs(clfftPlanHandle plan, cl_command_queue queue, cl_mem* buffer, uint64_t count) {
    for (uint64_t i = 0; i < count; i++) {
        if (clfftEnqueueTransform(plan, CLFFT_FORWARD, 1, &queue, 0, nullptr, nullptr, buffer, nullptr, nullptr) !=
                CLFFT_SUCCESS ||
            clfftEnqueueTransform(plan, CLFFT_BACKWARD, 1, &queue, 0, nullptr, nullptr, buffer, nullptr, nullptr) !=
                CLFFT_SUCCESS)
            return false;
    }
    return clFinish(queue) == CL_SUCCESS;
}

}  // namespace

PeerRun runClfft(const Device& d, const BenchSystem& s) {
    PeerRun run;
    clfftSetupData setupData;
    clfftInitSetupData(&setupData);
    if (clfftSetup(&setupData) != CLFFT_SUCCESS) return run.failure = "clfftSetup", run;
    // A complex value is two 4-byte floats, so n = 1024 with batch = 32768 needs 268435456 bytes.
    uint64_t bytes = s.n * s.batch * 8;
    cl_int err = CL_SUCCESS;
    cl_mem buffer = clCreateBuffer(d.context, CL_MEM_READ_WRITE, bytes, nullptr, &err);
    clfftPlanHandle plan = 0;
    size_t lengths[1] = {static_cast<size_t>(s.n)};
    cl_command_queue queue = d.queue;
    // The chain stops at the first failure, so no setter runs on a plan that was not created.
    // Baking comes last because it builds the kernels from the settings made before it.
    bool ok = err == CL_SUCCESS && clfftCreateDefaultPlan(&plan, d.context, CLFFT_1D, lengths) == CLFFT_SUCCESS &&
              clfftSetPlanPrecision(plan, CLFFT_SINGLE) == CLFFT_SUCCESS &&
              clfftSetLayout(plan, CLFFT_COMPLEX_INTERLEAVED, CLFFT_COMPLEX_INTERLEAVED) == CLFFT_SUCCESS &&
              clfftSetResultLocation(plan, CLFFT_INPLACE) == CLFFT_SUCCESS &&
              clfftSetPlanBatchSize(plan, s.batch) == CLFFT_SUCCESS &&
              clfftSetPlanDistance(plan, s.n, s.n) == CLFFT_SUCCESS &&
              clfftBakePlan(plan, 1, &queue, nullptr, nullptr) == CLFFT_SUCCESS;
    if (ok) {
        clEnqueueWriteBuffer(queue, buffer, CL_TRUE, 0, bytes, s.input->data(), 0, nullptr, nullptr);
        // Read back only to measure the error. The pairs below continue from the spectrum this
        // leaves in the buffer, not from the input.
        if (s.reference != nullptr &&
            clfftEnqueueTransform(plan, CLFFT_FORWARD, 1, &queue, 0, nullptr, nullptr, &buffer, nullptr, nullptr) ==
                CLFFT_SUCCESS) {
            std::vector<float> out(s.n * s.batch * 2);
            clEnqueueReadBuffer(queue, buffer, CL_TRUE, 0, bytes, out.data(), 0, nullptr, nullptr);
            run.forwardError = relativeL2(out, *s.reference);
        }
        // A finished warm-up pair keeps first-use costs out of the timed region; if it fails, the
        // timed pairs are skipped.
        ok = pairs(plan, queue, &buffer, 1);
        double start = secondsNow();
        ok = ok && pairs(plan, queue, &buffer, s.pairs);
        run.msPerPair = (secondsNow() - start) * 1000.0 / static_cast<double>(s.pairs);
    }
    run.ok = ok;
    if (!ok) run.failure = "clFFT plan or transform failed";
    // The handle stays zero when no plan was created. The plan has to go before clfftTeardown ends
    // the library.
    if (plan != 0) clfftDestroyPlan(&plan);
    if (buffer != nullptr) clReleaseMemObject(buffer);
    clfftTeardown();
    return run;
}
