/*
 * Numbers the OpenCL devices of all platforms in one sequence and runs samples on the device
 * chosen by that number. Listing and selection share one enumeration and differ only in the
 * visitor they pass, so a printed index is also the index that selects the device. The session
 * record carries the wanted index in and the chosen handles out. For each sample the device is
 * looked up again, a context and queue are created on it, the sample runs, and the session is
 * closed.
 */
#include "gpu_session.h"

#include <cstdlib>

#include "sample_table.h"

namespace {

constexpr size_t kDeviceTextBytes = 256;

const DeviceQueries kOpenclQueries = {clGetPlatformIDs, clGetDeviceIDs, clGetDeviceInfo};

// Devices of one platform into a fresh list (the caller frees it). A platform whose count query
// fails or finds nothing has no devices: a stale ICD entry must not hide the working platforms.
ResultCode platformDevices(const DeviceQueries* queries, cl_platform_id platform,
                           cl_device_id** devices, cl_uint* count) {
    *devices = nullptr;
    *count = 0;
    // OpenCL enumeration takes two calls: the first asks only for the count, the second fills a
    // list of that size.
    cl_uint found = 0;
    if (queries->getDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 0, nullptr, &found) != CL_SUCCESS) return 0;
    if (found == 0) return 0;
    cl_device_id* list = static_cast<cl_device_id*>(malloc(sizeof(cl_device_id) * found));
    if (list == nullptr) return kResultAllocationFailed;
    // Here a failure is an error, unlike in the count query, because the platform has just
    // reported devices.
    if (queries->getDeviceIDs(platform, CL_DEVICE_TYPE_ALL, found, list, nullptr) != CL_SUCCESS) {
        free(list);
        return kResultGetDevicesFailed;
    }
    *devices = list;
    *count = found;
    return 0;
}

ResultCode allPlatforms(const DeviceQueries* queries, cl_platform_id** platforms, cl_uint* count) {
    *platforms = nullptr;
    *count = 0;
    cl_uint found = 0;
    // Unlike a single platform's device count, a failed platform count ends the enumeration, since
    // there is nothing left to fall back on.
    if (queries->getPlatformIDs(0, nullptr, &found) != CL_SUCCESS) return kResultGetPlatformsFailed;
    if (found == 0) return 0;
    cl_platform_id* list = static_cast<cl_platform_id*>(malloc(sizeof(cl_platform_id) * found));
    if (list == nullptr) return kResultAllocationFailed;
    if (queries->getPlatformIDs(found, list, nullptr) != CL_SUCCESS) {
        free(list);
        return kResultGetPlatformsFailed;
    }
    *platforms = list;
    *count = found;
    return 0;
}

// Visits the devices of one platform; `visit` carries the running global index.
ResultCode visitPlatform(const DeviceQueries* queries, DeviceVisit* visit, DeviceVisitor visitor,
                         void* user, bool* stop) {
    cl_device_id* devices = nullptr;
    cl_uint count = 0;
    ResultCode res = platformDevices(queries, visit->platform, &devices, &count);
    for (cl_uint d = 0; res == 0 && d < count && !*stop; d++) {
        visit->device = devices[d];
        res = visitor(visit, user, stop);
        // The index is not reset between platforms: if platform 0 has two devices, the first
        // device of platform 1 gets index 2.
        visit->deviceIndex++;
    }
    // Reached on every path; after a skipped platform or a failed query the pointer is null, which
    // free accepts.
    free(devices);
    return res;
}

// Passed through the visitor's untyped `user` pointer, so printDevice can reach both the query
// table and the output stream.
struct ListTarget {
    const DeviceQueries* queries;
    FILE* out;
};

ResultCode printDevice(const DeviceVisit* visit, void* user, bool*) {
    const ListTarget* target = static_cast<const ListTarget*>(user);
    char name[kDeviceTextBytes] = {};
    char version[kDeviceTextBytes] = {};
    // A failed text query ends the whole listing; devices printed before it stay in the output.
    if (target->queries->getDeviceInfo(visit->device, CL_DEVICE_NAME, sizeof(name), name, nullptr) != CL_SUCCESS)
        return kResultListDeviceInfoFailed;
    if (target->queries->getDeviceInfo(visit->device, CL_DEVICE_VERSION, sizeof(version), version, nullptr) !=
        CL_SUCCESS)
        return kResultListDeviceInfoFailed;
    // Forces a terminator in the last byte, so that fprintf stays inside the buffer whatever the
    // driver wrote.
    name[sizeof(name) - 1] = '\0';
    version[sizeof(version) - 1] = '\0';
    fprintf(target->out, "Platform id: %llu Device id: %llu name: %s API:%s\n",
            (unsigned long long)visit->platformIndex, (unsigned long long)visit->deviceIndex, name, version);
    return 0;
}

ResultCode pickDevice(const DeviceVisit* visit, void* user, bool* stop) {
    GpuSession* session = static_cast<GpuSession*>(user);
    // Returning 0 without setting *stop moves the enumeration on to the next device.
    if (visit->deviceIndex != session->deviceIndex) return 0;
    session->platform = visit->platform;
    session->device = visit->device;
    *stop = true;
    return 0;
}

// Context and queue on the session's device; on failure nothing stays created.
ResultCode openSession(GpuSession* session) {
    cl_int err = CL_SUCCESS;
    session->context = clCreateContext(nullptr, 1, &session->device, nullptr, nullptr, &err);
    if (err != CL_SUCCESS) {
        session->context = nullptr;
        return kResultCreateContextFailed;
    }
    session->queue = clCreateCommandQueue(session->context, session->device, 0, &err);
    if (err != CL_SUCCESS) {
        session->queue = nullptr;
        // runSample returns at once when opening fails and does not call closeSession, so the
        // context has to be released here.
        clReleaseContext(session->context);
        session->context = nullptr;
        return kResultCreateQueueFailed;
    }
    return 0;
}

// A failed queue release replaces the sample's result; the context's release status is not
// worth reporting once the queue is gone.
ResultCode closeSession(GpuSession* session, ResultCode sampleResult) {
    // The queue goes before the context it was created in. With no device selected the queue is
    // null, OpenCL rejects the release, and that error replaces the sample's result.
    cl_int err = clReleaseCommandQueue(session->queue);
    session->queue = nullptr;
    if (err != CL_SUCCESS) return kResultReleaseQueueFailed;
    if (session->context != nullptr) clReleaseContext(session->context);
    session->context = nullptr;
    return sampleResult;
}

}  // namespace

const DeviceQueries* openclDeviceQueries() { return &kOpenclQueries; }

ResultCode forEachDevice(const DeviceQueries* queries, DeviceVisitor visitor, void* user) {
    cl_platform_id* platforms = nullptr;
    cl_uint platformCount = 0;
    ResultCode res = allPlatforms(queries, &platforms, &platformCount);
    DeviceVisit visit = {};
    bool stop = false;
    for (cl_uint p = 0; res == 0 && p < platformCount && !stop; p++) {
        // Counts every platform, including those without devices. If platform 0 is empty and
        // platform 1 has two devices, they are listed as platform 1 with device ids 0 and 1.
        visit.platformIndex = p;
        visit.platform = platforms[p];
        res = visitPlatform(queries, &visit, visitor, user, &stop);
    }
    free(platforms);
    return res;
}

ResultCode listDevicesWith(const DeviceQueries* queries, FILE* out) {
    ListTarget target = {queries, out};
    return forEachDevice(queries, printDevice, &target);
}

ResultCode listDevices() { return listDevicesWith(openclDeviceQueries(), stdout); }

ResultCode selectDevice(const DeviceQueries* queries, GpuSession* session, bool* found) {
    // The session is reused from sample to sample, so the old handles must be cleared first; a
    // leftover device would make *found true without a match.
    session->platform = nullptr;
    session->device = nullptr;
    ResultCode res = forEachDevice(queries, pickDevice, session);
    *found = session->device != nullptr;
    return res;
}

ResultCode runSample(GpuSession* session, uint64_t sampleNumber, uint8_t fileOutput, FILE* resultFile,
                     const UserSystemParams* userParams) {
    bool found = false;
    // A missing index is not an error at this point: the result is 0 and `found` is false. Only a
    // failed enumeration returns early.
    ResultCode res = selectDevice(openclDeviceQueries(), session, &found);
    if (res != 0) return res;
    if (found) {
        res = openSession(session);
        if (res != 0) return res;
    } else {
        fprintf(stderr, "No device with index %llu (see -devices)\n", (unsigned long long)session->deviceIndex);
    }
    // Also runs without a device; the session's context and queue are then whatever the caller
    // stored, which is null for a zeroed session.
    res = runTableSample(sampleNumber, session, fileOutput, resultFile, userParams);
    return closeSession(session, res);
}
