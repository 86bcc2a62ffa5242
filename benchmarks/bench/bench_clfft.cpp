// clFFT (Debian libclfft-dev) on the same device: the same buffer layout, in place, batched.
#include <clFFT.h>

#include "bench_peer.h"

namespace {

// Runs clFFT on the harness's context and queue with one buffer and one baked plan per object.
// Call create first, since pairs and forwardOfInput use the plan and buffer it leaves behind.
class ClfftPeer : public Peer {
public:
    explicit ClfftPeer(const BenchDevice& d) : d_(d) {}
    ~ClfftPeer() override {
        // The plan goes before clfftTeardown, which releases the library state it depends on. Each
        // guard covers a create that stopped partway.
        if (plan_ != 0) clfftDestroyPlan(&plan_);
        if (buffer_ != nullptr) clReleaseMemObject(buffer_);
        if (setUp_) clfftTeardown();
    }
    const char* name() const override { return "clFFT"; }

    bool create(const BenchSystem& s, std::string* failure) override {
        s_ = s;
        clfftSetupData setupData;
        clfftInitSetupData(&setupData);
        if (clfftSetup(&setupData) != CLFFT_SUCCESS) return *failure = "clfftSetup", false;
        setUp_ = true;
        cl_int err = CL_SUCCESS;
        buffer_ = clCreateBuffer(d_.context, CL_MEM_READ_WRITE, s.bytes(), nullptr, &err);
        if (err != CL_SUCCESS) return *failure = "clCreateBuffer", false;
        size_t lengths[1] = {static_cast<size_t>(s.n)};
        // The chain stops at the first call that fails. Precision, layout, placement, batch and
        // distance must be set before the bake, which builds the kernels for exactly these
        // settings. Distances count complex elements, so s.n packs the transforms end to end: with
        // n = 8, transform 1 starts at element 8.
        bool ok = clfftCreateDefaultPlan(&plan_, d_.context, CLFFT_1D, lengths) == CLFFT_SUCCESS &&
                  clfftSetPlanPrecision(plan_, s.isDouble ? CLFFT_DOUBLE : CLFFT_SINGLE) == CLFFT_SUCCESS &&
                  clfftSetLayout(plan_, CLFFT_COMPLEX_INTERLEAVED, CLFFT_COMPLEX_INTERLEAVED) == CLFFT_SUCCESS &&
                  clfftSetResultLocation(plan_, CLFFT_INPLACE) == CLFFT_SUCCESS &&
                  clfftSetPlanBatchSize(plan_, s.batch) == CLFFT_SUCCESS &&
                  clfftSetPlanDistance(plan_, s.n, s.n) == CLFFT_SUCCESS &&
                  clfftBakePlan(plan_, 1, &d_.queue, nullptr, nullptr) == CLFFT_SUCCESS;
        if (!ok) return *failure = "clFFT plan", false;
        return upload() || (*failure = "clEnqueueWriteBuffer", false);
    }

    bool pairs(uint64_t count) override {
        for (uint64_t i = 0; i < count; i++)
            if (!enqueue(CLFFT_FORWARD) || !enqueue(CLFFT_BACKWARD)) return false;
        // The transforms are only enqueued above; this single wait makes the caller's timing cover
        // their execution.
        return clFinish(d_.queue) == CL_SUCCESS;
    }

    bool forwardOfInput(std::vector<double>* out) override {
        // Uploading again replaces whatever earlier pairs left in the buffer, so the spectrum
        // belongs to the original input.
        if (!upload() || !enqueue(CLFFT_FORWARD)) return false;
        std::vector<unsigned char> bytes(s_.bytes());
        // The blocking read on the in-order queue also waits for the transform.
        if (clEnqueueReadBuffer(d_.queue, buffer_, CL_TRUE, 0, bytes.size(), bytes.data(), 0, nullptr, nullptr) !=
            CL_SUCCESS)
            return false;
        *out = valuesOf(bytes, s_.isDouble);
        return true;
    }

private:
    bool enqueue(clfftDirection direction) {
        return clfftEnqueueTransform(plan_, direction, 1, &d_.queue, 0, nullptr, nullptr, &buffer_, nullptr,
                                     nullptr) == CLFFT_SUCCESS;
    }
    bool upload() {
        std::vector<unsigned char> bytes = storedBytes(*s_.input, s_.isDouble);
        // The write blocks, so the local vector can be freed on return.
        return clEnqueueWriteBuffer(d_.queue, buffer_, CL_TRUE, 0, bytes.size(), bytes.data(), 0, nullptr,
                                    nullptr) == CL_SUCCESS;
    }

    BenchDevice d_;
    BenchSystem s_;
    clfftPlanHandle plan_ = 0;
    cl_mem buffer_ = nullptr;
    bool setUp_ = false;
};

}  // namespace

std::unique_ptr<Peer> makeClfftPeer(const BenchDevice& d) { return std::make_unique<ClfftPeer>(d); }
