// The suite's device session: one OpenCL device chosen by its global index, with a context and
// an in-order queue that live for one sample run. Samples hand the library pointers into this
// record (device, context, queue), so it must stay where it is while a sample runs.
#pragma once

#include <cstdint>
#include <cstdio>

#include "spekt/spekt.h"
#include "suite_result_codes.h"

struct GpuSession {
    cl_platform_id platform;   // platform of the chosen device
    cl_device_id device;       // the chosen device
    cl_context context;        // context created for that one device
    cl_command_queue queue;    // in-order queue on that device, no properties
    uint64_t deviceIndex;      // global device index from "-d" (default 0)
};

// The user-defined system of "-benchmark_spekt", filled from "-X" ... "-load".
// Defaults: X = Y = Z = 1, P = 0, B = 1, N = 1, the rest 0.
struct UserSystemParams {
    uint64_t X;
    uint64_t Y;
    uint64_t Z;
    uint64_t P;    // precision: 0 single, 1 double, 2 half, 3 double-double
    uint64_t B;    // batch count
    uint64_t N;    // forward+inverse iterations
    uint64_t R2C;  // real-to-complex when non-zero
    uint64_t DCT;  // cosine transform type 1 to 4, 0 off
    uint64_t save;
    uint64_t load;
};

// Global device index: devices are numbered from 0 across all platforms, in platform order and,
// within a platform, in the order the platform returns its devices (CL_DEVICE_TYPE_ALL).
// Platforms that have no devices, or whose device count cannot be queried, are skipped.

// Prints "Platform id: %llu Device id: %llu name: %s API:%s\n" for every device.
// Results: 0; 1 allocation; 4042 platform query; 4044 device list query; 4050 device info query.
ResultCode listDevices();

// Selects the device numbered session->deviceIndex, creates its context and queue, runs the
// sample that serves `sampleNumber` (none: result 0), then releases queue and context.
// `userParams` is handed to the user-defined benchmark and may be null otherwise.
// Results: the sample's result, or 4042/4044/1 (enumeration), 4045 (context), 4048 (queue),
// 4049 (queue release, replaces the sample's result).
// A device index past the last device creates nothing; the sample still runs (its first OpenCL
// call fails with its own code) and the release of the missing queue then gives 4049.
ResultCode runSample(GpuSession* session, uint64_t sampleNumber, uint8_t fileOutput,
                     FILE* resultFile, const UserSystemParams* userParams);

// Enumeration seam: the three OpenCL queries behind the listing and the selection, so that the
// numbering can be exercised with made-up platforms. openclDeviceQueries() gives the real ones.
struct DeviceQueries {
    cl_int (*getPlatformIDs)(cl_uint entries, cl_platform_id* platforms, cl_uint* count);
    cl_int (*getDeviceIDs)(cl_platform_id platform, cl_device_type type, cl_uint entries,
                           cl_device_id* devices, cl_uint* count);
    cl_int (*getDeviceInfo)(cl_device_id device, cl_device_info name, size_t size, void* value,
                            size_t* sizeReturned);
};
const DeviceQueries* openclDeviceQueries();

// One device as the enumeration meets it: the platform's position among all platforms and the
// device's global index.
struct DeviceVisit {
    uint64_t platformIndex;
    uint64_t deviceIndex;
    cl_platform_id platform;
    cl_device_id device;
};

// Called once per device in global order. A non-zero result ends the enumeration with that
// result; setting *stop ends it with 0.
typedef ResultCode (*DeviceVisitor)(const DeviceVisit* visit, void* user, bool* stop);

// Results: 0, or the visitor's code, 1 allocation, 4042 platform query, 4044 device list query.
ResultCode forEachDevice(const DeviceQueries* queries, DeviceVisitor visitor, void* user);

// listDevices with explicit queries and output stream.
ResultCode listDevicesWith(const DeviceQueries* queries, FILE* out);

// Stores platform and device of global index session->deviceIndex into the session.
// *found tells whether such a device exists; nothing is created.
ResultCode selectDevice(const DeviceQueries* queries, GpuSession* session, bool* found);
