// FFTW on the host as a peer: the same data, in place, batched, FFTW_MEASURE plans with as many
// threads as the device has compute units. Planning counts as creation.
#include <fftw3.h>

#include <cstring>

#include "bench_peer.h"

namespace {

// The two precisions' interfaces under one set of names.
struct FftwSingle {
    using Real = float;
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;
    // The thread count applies to plans made afterwards, so this has to run before plan.
    static void threads(int t) { fftwf_init_threads(), fftwf_plan_with_nthreads(t); }
    static void limit(double seconds) { fftwf_set_timelimit(seconds); }
    // Passing p as both input and output makes the plan in place. Stride 1 and distance n place
    // transform k at complex element k * n, the same packed layout the device peers use.
    static Plan plan(int n, int batch, Complex* p, int sign) {
        return fftwf_plan_many_dft(1, &n, batch, p, nullptr, 1, n, p, nullptr, 1, n, sign, FFTW_MEASURE);
    }
    static void execute(Plan p) { fftwf_execute(p); }
    static void destroy(Plan p) { fftwf_destroy_plan(p); }
};

// Member for member the same shape as FftwSingle, which lets FftwPlans take either one as F.
struct FftwDouble {
    using Real = double;
    using Plan = fftw_plan;
    using Complex = fftw_complex;
    static void threads(int t) { fftw_init_threads(), fftw_plan_with_nthreads(t); }
    static void limit(double seconds) { fftw_set_timelimit(seconds); }
    static Plan plan(int n, int batch, Complex* p, int sign) {
        return fftw_plan_many_dft(1, &n, batch, p, nullptr, 1, n, p, nullptr, 1, n, sign, FFTW_MEASURE);
    }
    static void execute(Plan p) { fftw_execute(p); }
    static void destroy(Plan p) { fftw_destroy_plan(p); }
};

// Owns the array and the two plans for one precision. The plans are bound to the array's address,
// so data_ must not be resized once create has planned on it.
template <class F>
class FftwPlans {
public:
    ~FftwPlans() {
        // Null plans occur when planning failed or when this precision was never created.
        if (forward_ != nullptr) F::destroy(forward_);
        if (inverse_ != nullptr) F::destroy(inverse_);
    }
    bool create(const BenchSystem& s, int threads, double planSeconds) {
        s_ = s;
        F::threads(threads);
        F::limit(planSeconds);
        // The array gets its final size before planning. It counts real values: n = 8 and batch =
        // 2 give 32 reals, which the cast below views as 16 complex elements of two adjacent
        // reals.
        data_.assign(s.input->size(), 0);
        auto* p = reinterpret_cast<typename F::Complex*>(data_.data());
        int n = static_cast<int>(s.n), batch = static_cast<int>(s.batch);
        forward_ = F::plan(n, batch, p, FFTW_FORWARD);
        inverse_ = F::plan(n, batch, p, FFTW_BACKWARD);
        // Measuring overwrites the array, so the data goes in afterwards.
        upload();
        return forward_ != nullptr && inverse_ != nullptr;
    }
    void pairs(uint64_t count) {
        for (uint64_t i = 0; i < count; i++) F::execute(forward_), F::execute(inverse_);
    }
    void forwardOfInput(std::vector<double>* out) {
        // FFTW does not scale its transforms, so each pair multiplies the array by n. The fresh
        // copy removes that factor before the measured forward.
        upload();
        F::execute(forward_);
        out->assign(data_.begin(), data_.end());
    }

private:
    void upload() {
        // Overwrites the elements in place, which keeps the address the plans were made for.
        for (size_t i = 0; i < data_.size(); i++) data_[i] = static_cast<typename F::Real>((*s_.input)[i]);
    }
    BenchSystem s_;
    std::vector<typename F::Real> data_;
    typename F::Plan forward_ = nullptr;
    typename F::Plan inverse_ = nullptr;
};

class FftwPeer : public Peer {
public:
    FftwPeer(int threads, double planSeconds) : threads_(threads), planSeconds_(planSeconds) {}
    const char* name() const override { return "FFTW"; }
    bool create(const BenchSystem& s, std::string* failure) override {
        isDouble_ = s.isDouble;
        // Only the member of the requested precision is created; the other keeps null plans and an
        // empty array. isDouble_ is stored first because the later calls choose by it.
        bool ok = isDouble_ ? double_.create(s, threads_, planSeconds_) : single_.create(s, threads_, planSeconds_);
        return ok || (*failure = "fftw plan", false);
    }
    bool pairs(uint64_t count) override {
        isDouble_ ? double_.pairs(count) : single_.pairs(count);
        // Executing an FFTW plan reports no status and returns when the work is done, so there is
        // nothing to check or wait for.
        return true;
    }
    bool forwardOfInput(std::vector<double>* out) override {
        isDouble_ ? double_.forwardOfInput(out) : single_.forwardOfInput(out);
        return true;
    }

private:
    int threads_;
    double planSeconds_;
    bool isDouble_ = false;
    FftwPlans<FftwSingle> single_;
    FftwPlans<FftwDouble> double_;
};

}  // namespace

std::unique_ptr<Peer> makeFftwPeer(int threads, double planSeconds) {
    return std::make_unique<FftwPeer>(threads, planSeconds);
}
