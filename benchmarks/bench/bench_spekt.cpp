// Spekt through its public interface only, with the device's defaults.
#include "bench_peer.h"
#include "spekt/spekt.h"

namespace {

// Runs Spekt on the harness's context and queue, with an application object built once in create
// and reused for each dispatch. The peer owns its buffer and borrows the device objects.
class SpektPeer : public Peer {
public:
    explicit SpektPeer(const BenchDevice& d) : d_(d) {}
    ~SpektPeer() override {
        // The application goes first, while the buffer named in its configuration still exists.
        // This call runs even if create stopped early, with app_ still value-initialized.
        destroyTransformApp(&app_);
        if (buffer_ != nullptr) clReleaseMemObject(buffer_);
    }
    const char* name() const override { return "Spekt"; }

    bool create(const BenchSystem& s, std::string* failure) override {
        s_ = s;
        bytes_ = s.bytes();
        cl_int err = CL_SUCCESS;
        buffer_ = clCreateBuffer(d_.context, CL_MEM_READ_WRITE, bytes_, nullptr, &err);
        if (err != CL_SUCCESS) return *failure = "clCreateBuffer", false;
        // Value initialization zeroes the fields that are not set below.
        TransformConfig c{};
        c.dimensionCount = 1;
        c.axisLength[0] = s.n;
        c.batchCount = s.batch;
        c.precisionDouble = s.isDouble ? 1 : 0;
        // The configuration carries addresses. They point at members, which live as long as app_
        // does, where locals would end with this call.
        c.deviceRef = &d_.device;
        c.contextRef = &d_.context;
        c.bufferSizes = &bytes_;
        c.buffer = &buffer_;
        ResultCode r = createTransformApp(&app_, c);
        if (r != kResultSuccess) return *failure = resultCodeText(r), false;
        return upload(*failure);
    }

    bool pairs(uint64_t count) override {
        // One argument block serves the whole loop, since nothing in it depends on direction.
        DispatchArgs args{};
        args.queue = &d_.queue;
        for (uint64_t i = 0; i < count; i++)
            if (dispatchTransform(&app_, kForward, &args) != kResultSuccess ||
                dispatchTransform(&app_, kInverse, &args) != kResultSuccess)
                return false;
        // One wait after the last pair, so the measured time includes its execution.
        return clFinish(d_.queue) == CL_SUCCESS;
    }

    bool forwardOfInput(std::vector<double>* out) override {
        std::string failure;
        // The upload undoes what earlier pairs did to the buffer. Its message is dropped, as this
        // method reports only success or failure.
        if (!upload(failure)) return false;
        DispatchArgs args{};
        args.queue = &d_.queue;
        if (dispatchTransform(&app_, kForward, &args) != kResultSuccess) return false;
        std::vector<unsigned char> bytes(bytes_);
        if (clEnqueueReadBuffer(d_.queue, buffer_, CL_TRUE, 0, bytes_, bytes.data(), 0, nullptr, nullptr) !=
            CL_SUCCESS)
            return false;
        *out = valuesOf(bytes, s_.isDouble);
        return true;
    }

private:
    bool upload(std::string& failure) {
        std::vector<unsigned char> bytes = storedBytes(*s_.input, s_.isDouble);
        // Reads bytes_ bytes from the vector, so the input must hold 2 * n * batch values: n = 8
        // and batch = 2 in single precision is 32 floats, 128 bytes.
        if (clEnqueueWriteBuffer(d_.queue, buffer_, CL_TRUE, 0, bytes_, bytes.data(), 0, nullptr, nullptr) ==
            CL_SUCCESS)
            return true;
        failure = "clEnqueueWriteBuffer";
        return false;
    }

    BenchDevice d_;
    BenchSystem s_;
    TransformApp app_{};
    cl_mem buffer_ = nullptr;
    uint64_t bytes_ = 0;
};

}  // namespace

std::unique_ptr<Peer> makeSpektPeer(const BenchDevice& d) { return std::make_unique<SpektPeer>(d); }
