/* Spekt example: a 2-D out-of-place single-precision complex transform.
 *
 * The forward transform reads `signal` and writes its spectrum into `spectrum`;
 * the inverse reads `spectrum` and writes the normalised result back into
 * `signal`. Upload, forward, inverse and read-back are chained with events, so
 * nothing waits for the queue with clFinish. It checks that the round trip
 * gives back the input and prints the meaning of any result code that is not
 * success.
 *
 * Build against an installed Spekt:
 *   cc fft2d_round_trip.c $(pkg-config --cflags --libs spekt) -lm -o fft2d_round_trip
 * or with CMake: find_package(Spekt) and target_link_libraries(... Spekt::spekt).
 * Exits with 0 when the round trip matches, 1 otherwise. */
#define CL_TARGET_OPENCL_VERSION 120
#include <spekt/spekt.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

enum { kWidth = 64, kHeight = 48, kPoints = kWidth * kHeight };

/* Largest relative L2 error accepted after forward and inverse in single precision. */
static const double kTolerance = 1e-5;

/* The OpenCL objects of the example; any of them may be null after a failure. */
typedef struct Device {
    cl_device_id device;
    cl_context context;
    cl_command_queue queue;
    cl_mem signal;
    cl_mem spectrum;
} Device;

/* Prints what failed and the meaning of Spekt's result code; true for success. */
static int spektOk(ResultCode result, const char* what) {
    if (result != kResultSuccess)
        fprintf(stderr, "%s failed with result code %u: %s\n", what, result, resultCodeText(result));
    return result == kResultSuccess;
}

static int openclOk(cl_int status, const char* what) {
    if (status != CL_SUCCESS) fprintf(stderr, "%s failed with OpenCL status %d\n", what, (int)status);
    return status == CL_SUCCESS;
}

static int openDevice(Device* d) {
    cl_platform_id platform;
    cl_int status = clGetPlatformIDs(1, &platform, NULL);
    if (status == CL_SUCCESS) status = clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 1, &d->device, NULL);
    if (status == CL_SUCCESS) d->context = clCreateContext(NULL, 1, &d->device, NULL, NULL, &status);
    /* In order, as Spekt needs; the events below would also order an out-of-order pipeline. */
    if (status == CL_SUCCESS) d->queue = clCreateCommandQueue(d->context, d->device, 0, &status);
    if (status == CL_SUCCESS)
        d->signal = clCreateBuffer(d->context, CL_MEM_READ_WRITE, sizeof(float) * 2 * kPoints, NULL, &status);
    if (status == CL_SUCCESS)
        d->spectrum = clCreateBuffer(d->context, CL_MEM_READ_WRITE, sizeof(float) * 2 * kPoints, NULL, &status);
    return openclOk(status, "the OpenCL set-up");
}

static void closeDevice(Device* d) {
    if (d->spectrum) clReleaseMemObject(d->spectrum);
    if (d->signal) clReleaseMemObject(d->signal);
    if (d->queue) clReleaseCommandQueue(d->queue);
    if (d->context) clReleaseContext(d->context);
}

/* kWidth x kHeight complex values (axis 0 of length kWidth is contiguous), out of place:
 * separateInputBuffer names the input, inverseToInputBuffer sends the inverse result back into
 * it, and the main buffer holds the spectrum. */
static ResultCode createTransform(TransformApp* app, Device* d) {
    uint64_t bytes = sizeof(float) * 2 * kPoints;
    TransformConfig config = {0};
    config.dimensionCount = 2;
    config.axisLength[0] = kWidth;
    config.axisLength[1] = kHeight;
    config.deviceRef = &d->device;
    config.contextRef = &d->context;
    config.buffer = &d->spectrum;
    config.bufferSizes = &bytes;
    config.separateInputBuffer = 1;
    config.inputBuffer = &d->signal;
    config.inputBufferSizes = &bytes;
    config.inverseToInputBuffer = 1;
    config.normalizeInverse = 1;
    return createTransformApp(app, config);
}

static void fillSignal(float* values) {
    for (int i = 0; i < kPoints; i++) {
        values[2 * i] = (float)sin(0.1 * i);
        values[2 * i + 1] = (float)cos(0.37 * i) * 0.5f;
    }
}

static double relativeError(const float* result, const float* expected) {
    double difference = 0, norm = 0;
    for (int i = 0; i < 2 * kPoints; i++) {
        double e = (double)result[i] - expected[i];
        difference += e * e;
        norm += (double)expected[i] * expected[i];
    }
    return sqrt(difference / norm);
}

/* upload -> forward -> inverse -> read back, each step waiting on the event of the one before. */
static int roundTrip(TransformApp* app, Device* d, const float* input, float* output) {
    cl_event uploaded = NULL, forwardDone = NULL, inverseDone = NULL;
    DispatchArgs args = {0};
    size_t bytes = sizeof(float) * 2 * kPoints;
    int ok = openclOk(clEnqueueWriteBuffer(d->queue, d->signal, CL_FALSE, 0, bytes, input, 0, NULL, &uploaded),
                      "writing the signal");
    args.queue = &d->queue;
    args.eventWaitCount = 1;
    args.eventWaitList = &uploaded;
    args.event = &forwardDone;
    ok = ok && spektOk(dispatchTransform(app, kForward, &args), "the forward transform");
    args.eventWaitList = &forwardDone;
    args.event = &inverseDone;
    ok = ok && spektOk(dispatchTransform(app, kInverse, &args), "the inverse transform");
    ok = ok && openclOk(clEnqueueReadBuffer(d->queue, d->signal, CL_TRUE, 0, bytes, output, 1, &inverseDone, NULL),
                        "reading the result");
    /* After a failure, whatever was enqueued must end before the host arrays go. */
    if (!ok) clFinish(d->queue);
    if (uploaded) clReleaseEvent(uploaded);
    if (forwardDone) clReleaseEvent(forwardDone);
    if (inverseDone) clReleaseEvent(inverseDone);
    return ok;
}

int main(void) {
    Device d = {0};
    TransformApp app = {0};
    float* input = malloc(sizeof(float) * 2 * kPoints);
    float* output = malloc(sizeof(float) * 2 * kPoints);
    int ok = input != NULL && output != NULL && openDevice(&d);
    if (ok) {
        fillSignal(input);
        ok = spektOk(createTransform(&app, &d), "creating the transform") && roundTrip(&app, &d, input, output);
    }
    if (ok) {
        double error = relativeError(output, input);
        ok = error <= kTolerance;
        printf("%dx%d round trip: relative error %.3g (%s)\n", kWidth, kHeight, error, ok ? "matches" : "too large");
    }
    destroyTransformApp(&app);
    closeDevice(&d);
    free(input);
    free(output);
    return ok ? 0 : 1;
}
