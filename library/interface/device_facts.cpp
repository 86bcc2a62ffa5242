/*
 * Collects the properties of one OpenCL device into a DeviceFacts record. queryDeviceFacts zeroes
 * the record, reads the fixed-size values itself and leaves the variable-length ones to the
 * file-local helpers, which learn the size first, then allocate, read and free a temporary buffer.
 * The extension string is not kept: extensionListHas reduces it to two flags. The first failing
 * step ends the sequence and its code is returned, so the record is complete only on
 * kResultSuccess.
 */
#include "interface/device_facts.h"

#include <cstdlib>
#include <cstring>

namespace {

// `out` must have room for kDeviceTextBytes characters; it is written only on success.
ResultCode queryText(cl_device_id device, cl_device_info what, char* out) {
    size_t bytes = 0;
    if (clGetDeviceInfo(device, what, 0, nullptr, &bytes) != CL_SUCCESS) return kResultConfigDeviceInfoFailed;
    // The extra zeroed byte keeps the text terminated whatever the driver writes into the first
    // `bytes`.
    char* text = static_cast<char*>(calloc(bytes + 1, 1));
    if (text == nullptr) return kResultAllocationFailed;
    ResultCode result = kResultSuccess;
    if (clGetDeviceInfo(device, what, bytes, text, nullptr) != CL_SUCCESS) {
        result = kResultConfigDeviceInfoFailed;
    } else {
        strncpy(out, text, kDeviceTextBytes - 1);
        // strncpy adds no terminator when the text fills the limit, so longer texts are cut to
        // kDeviceTextBytes - 1 characters and closed here.
        out[kDeviceTextBytes - 1] = '\0';
    }
    free(text);
    return result;
}

ResultCode queryPlatformName(cl_device_id device, char* out) {
    // The name belongs to the platform, not the device, so the platform handle has to be fetched
    // first.
    cl_platform_id platform = nullptr;
    if (clGetDeviceInfo(device, CL_DEVICE_PLATFORM, sizeof(platform), &platform, nullptr) != CL_SUCCESS)
        return kResultConfigDeviceInfoFailed;
    size_t bytes = 0;
    if (clGetPlatformInfo(platform, CL_PLATFORM_NAME, 0, nullptr, &bytes) != CL_SUCCESS)
        return kResultConfigDeviceInfoFailed;
    char* text = static_cast<char*>(calloc(bytes + 1, 1));
    if (text == nullptr) return kResultAllocationFailed;
    ResultCode result = kResultSuccess;
    if (clGetPlatformInfo(platform, CL_PLATFORM_NAME, bytes, text, nullptr) != CL_SUCCESS) {
        result = kResultConfigDeviceInfoFailed;
    } else {
        strncpy(out, text, kDeviceTextBytes - 1);
        out[kDeviceTextBytes - 1] = '\0';
    }
    free(text);
    return result;
}

ResultCode queryExtensions(cl_device_id device, DeviceFacts* facts) {
    size_t bytes = 0;
    if (clGetDeviceInfo(device, CL_DEVICE_EXTENSIONS, 0, nullptr, &bytes) != CL_SUCCESS)
        return kResultConfigDeviceInfoFailed;
    char* text = static_cast<char*>(calloc(bytes + 1, 1));
    if (text == nullptr) return kResultAllocationFailed;
    ResultCode result = kResultSuccess;
    if (clGetDeviceInfo(device, CL_DEVICE_EXTENSIONS, bytes, text, nullptr) != CL_SUCCESS) {
        result = kResultConfigDeviceInfoFailed;
    } else {
        facts->hasFp16 = extensionListHas(text, "cl_khr_fp16");
        facts->hasFp64 = extensionListHas(text, "cl_khr_fp64");
    }
    free(text);
    return result;
}

// CL_DEVICE_MAX_WORK_ITEM_SIZES has one entry per dimension; the library keeps
// the first three.
ResultCode queryWorkItemSizes(cl_device_id device, DeviceFacts* facts) {
    cl_uint dimensions = 0;
    if (clGetDeviceInfo(device, CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, sizeof(dimensions), &dimensions, nullptr) !=
        CL_SUCCESS)
        return kResultConfigDeviceInfoFailed;
    // Holds the full count the device reports, even above 3, so it must not be used unchecked as a
    // bound for maxWorkItemSizes.
    facts->maxWorkItemDimensions = dimensions;
    // At least one element is requested because calloc may return null for zero, which would look
    // like a failed allocation.
    size_t* sizes = static_cast<size_t*>(calloc(dimensions > 0 ? dimensions : 1, sizeof(size_t)));
    if (sizes == nullptr) return kResultAllocationFailed;
    ResultCode result = kResultSuccess;
    if (clGetDeviceInfo(device, CL_DEVICE_MAX_WORK_ITEM_SIZES, dimensions * sizeof(size_t), sizes, nullptr) !=
        CL_SUCCESS) {
        result = kResultConfigDeviceInfoFailed;
    } else {
        // Missing dimensions get size 1: a device reporting 2 dimensions of 256 and 128 yields
        // {256, 128, 1}.
        for (cl_uint i = 0; i < 3; i++) facts->maxWorkItemSizes[i] = i < dimensions ? sizes[i] : 1;
    }
    free(sizes);
    return result;
}

}  // namespace

// Matches whole space-separated words only: "cl_khr_fp16" is not found in "cl_khr_fp16_extra". A
// null argument or an empty name gives false.
bool extensionListHas(const char* extensions, const char* name) {
    if (extensions == nullptr || name == nullptr) return false;
    size_t length = strlen(name);
    if (length == 0) return false;
    const char* at = extensions;
    while ((at = strstr(at, name)) != nullptr) {
        // The comparison with the start comes first so that at[-1] is never read before the
        // string.
        bool startsWord = at == extensions || at[-1] == ' ';
        bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord) return true;
        // A rejected match spans `length` characters before the terminator, so this step lands at
        // most on the terminator.
        at += length;
    }
    return false;
}

ResultCode queryDeviceFacts(cl_device_id device, DeviceFacts* facts) {
    // Fields not reached before a failure stay zero.
    memset(facts, 0, sizeof(*facts));
    cl_uint vendor = 0;
    size_t groupSize = 0;
    cl_ulong localMemory = 0;
    cl_ulong globalMemory = 0;
    cl_uint computeUnits = 0;
    if (clGetDeviceInfo(device, CL_DEVICE_VENDOR_ID, sizeof(vendor), &vendor, nullptr) != CL_SUCCESS ||
        clGetDeviceInfo(device, CL_DEVICE_MAX_WORK_GROUP_SIZE, sizeof(groupSize), &groupSize, nullptr) !=
            CL_SUCCESS)
        return kResultConfigDeviceInfoFailed;
    ResultCode result = queryWorkItemSizes(device, facts);
    if (result != kResultSuccess) return result;
    if (clGetDeviceInfo(device, CL_DEVICE_LOCAL_MEM_SIZE, sizeof(localMemory), &localMemory, nullptr) !=
            CL_SUCCESS ||
        clGetDeviceInfo(device, CL_DEVICE_GLOBAL_MEM_SIZE, sizeof(globalMemory), &globalMemory, nullptr) !=
            CL_SUCCESS ||
        clGetDeviceInfo(device, CL_DEVICE_MAX_COMPUTE_UNITS, sizeof(computeUnits), &computeUnits, nullptr) !=
            CL_SUCCESS)
        return kResultConfigDeviceInfoFailed;
    // The values pass through locals of the exact OpenCL types, as the API checks and writes by
    // size; the fields are set only once all these queries have succeeded.
    facts->vendorId = vendor;
    facts->maxWorkGroupSize = groupSize;
    facts->localMemorySize = localMemory;
    facts->globalMemorySize = globalMemory;
    facts->maxComputeUnits = computeUnits;
    if ((result = queryExtensions(device, facts)) != kResultSuccess) return result;
    if ((result = queryText(device, CL_DEVICE_NAME, facts->deviceName)) != kResultSuccess) return result;
    if ((result = queryText(device, CL_DRIVER_VERSION, facts->driverVersion)) != kResultSuccess) return result;
    return queryPlatformName(device, facts->platformName);
}
