/*
 * Collects what the library needs to know about an OpenCL device into one DeviceFacts record.
 * queryDeviceFacts drives it: scalar limits are read into locals of the OpenCL types, while
 * helpers write the work-item sizes, extension flags and texts straight into the record. All texts
 * pass through readInfoText, which allocates; its callers copy or scan the text and free it. The
 * first failure ends the sequence with its result code, so the record may then be partly filled
 * and counts only after kResultSuccess.
 */
#include "config/device_query.h"

#include <cstdlib>
#include <cstring>

namespace spekt::internal {


namespace {

// Reads a text-valued info query: its size first, then the text into a
// zero-terminated allocation the caller frees. `get(bytes, value, &size)` is
// clGetDeviceInfo or clGetPlatformInfo bound to one object and one query.
template <typename Get>
ResultCode readInfoText(Get get, char** text) {
    *text = nullptr;
    size_t bytes = 0;
    if (get(0, nullptr, &bytes) != CL_SUCCESS) return kResultConfigDeviceInfoFailed;
    // The extra zeroed byte keeps the text terminated even if the driver's count leaves out the
    // terminator: for 5 reported bytes, 6 are allocated and the last stays 0.
    char* value = static_cast<char*>(calloc(bytes + 1, 1));
    if (value == nullptr) return kResultAllocationFailed;
    if (get(bytes, value, nullptr) != CL_SUCCESS) {
        free(value);
        return kResultConfigDeviceInfoFailed;
    }
    *text = value;
    return kResultSuccess;
}

// As readInfoText, cut to kDeviceTextBytes - 1 characters into out.
template <typename Get>
ResultCode copyInfoText(Get get, char* out) {
    char* text = nullptr;
    ResultCode result = readInfoText(get, &text);
    if (result != kResultSuccess) return result;
    // strncpy writes no terminator when the text has 255 characters or more, so the last byte is
    // set separately; out must hold kDeviceTextBytes bytes.
    strncpy(out, text, kDeviceTextBytes - 1);
    out[kDeviceTextBytes - 1] = '\0';
    free(text);
    return kResultSuccess;
}

ResultCode queryText(cl_device_id device, cl_device_info what, char* out) {
    return copyInfoText(
        [device, what](size_t bytes, void* value, size_t* size) {
            return clGetDeviceInfo(device, what, bytes, value, size);
        },
        out);
}

ResultCode queryPlatformName(cl_device_id device, char* out) {
    cl_platform_id platform = nullptr;
    // The name belongs to the platform object, so the device is first asked which platform it is
    // on.
    if (clGetDeviceInfo(device, CL_DEVICE_PLATFORM, sizeof(platform), &platform, nullptr) != CL_SUCCESS)
        return kResultConfigDeviceInfoFailed;
    return copyInfoText(
        [platform](size_t bytes, void* value, size_t* size) {
            return clGetPlatformInfo(platform, CL_PLATFORM_NAME, bytes, value, size);
        },
        out);
}

ResultCode queryExtensions(cl_device_id device, DeviceFacts* facts) {
    char* text = nullptr;
    ResultCode result = readInfoText(
        [device](size_t bytes, void* value, size_t* size) {
            return clGetDeviceInfo(device, CL_DEVICE_EXTENSIONS, bytes, value, size);
        },
        &text);
    if (result != kResultSuccess) return result;
    // Whole-word matching matters here: a longer extension name that merely contains cl_khr_fp16
    // must not switch the flag on.
    facts->hasFp16 = extensionListHas(text, "cl_khr_fp16");
    facts->hasFp64 = extensionListHas(text, "cl_khr_fp64");
    free(text);
    return kResultSuccess;
}

// CL_DEVICE_MAX_WORK_ITEM_SIZES has one entry per dimension; the library keeps
// the first three.
ResultCode queryWorkItemSizes(cl_device_id device, DeviceFacts* facts) {
    cl_uint dimensions = 0;
    if (clGetDeviceInfo(device, CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, sizeof(dimensions), &dimensions, nullptr) !=
        CL_SUCCESS)
        return kResultConfigDeviceInfoFailed;
    facts->maxWorkItemDimensions = dimensions;
    // At least one entry is requested, because calloc of zero bytes may return null and would then
    // look like a failed allocation.
    size_t* sizes = static_cast<size_t*>(calloc(dimensions > 0 ? dimensions : 1, sizeof(size_t)));
    if (sizes == nullptr) return kResultAllocationFailed;
    ResultCode result = kResultSuccess;
    if (clGetDeviceInfo(device, CL_DEVICE_MAX_WORK_ITEM_SIZES, dimensions * sizeof(size_t), sizes, nullptr) !=
        CL_SUCCESS) {
        result = kResultConfigDeviceInfoFailed;
    } else {
        // Missing dimensions become 1, so products over the three sizes stay valid: with 2
        // dimensions of 1024 and 512 the result is 1024, 512, 1. Entries past the third are
        // dropped.
        for (cl_uint i = 0; i < 3; i++) facts->maxWorkItemSizes[i] = i < dimensions ? sizes[i] : 1;
    }
    free(sizes);
    return result;
}

}  // namespace

bool extensionListHas(const char* extensions, const char* name) {
    if (extensions == nullptr || name == nullptr) return false;
    size_t length = strlen(name);
    // strstr finds an empty name everywhere and the step below would then be 0, so the loop could
    // run forever.
    if (length == 0) return false;
    const char* at = extensions;
    while ((at = strstr(at, name)) != nullptr) {
        // The start test comes first so that at[-1] is never read before the list begins.
        bool startsWord = at == extensions || at[-1] == ' ';
        bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord) return true;
        // Skipping the whole rejected match loses nothing for a name without spaces, since a word
        // cannot start inside it.
        at += length;
    }
    return false;
}

ResultCode queryDeviceFacts(cl_device_id device, DeviceFacts* facts) {
    memset(facts, 0, sizeof(*facts));
    // clGetDeviceInfo writes exactly the OpenCL type, such as a 4-byte cl_uint, so values land in
    // matching locals and are widened to the 64-bit fields afterwards.
    cl_uint vendor = 0;
    size_t groupSize = 0;
    cl_ulong localMemory = 0;
    cl_ulong globalMemory = 0;
    cl_uint computeUnits = 0;
    cl_device_type type = 0;
    if (clGetDeviceInfo(device, CL_DEVICE_VENDOR_ID, sizeof(vendor), &vendor, nullptr) != CL_SUCCESS ||
        clGetDeviceInfo(device, CL_DEVICE_TYPE, sizeof(type), &type, nullptr) != CL_SUCCESS ||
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
    facts->vendorId = vendor;
    facts->deviceType = type;
    facts->maxWorkGroupSize = groupSize;
    facts->localMemorySize = localMemory;
    facts->globalMemorySize = globalMemory;
    facts->maxComputeUnits = computeUnits;
    if ((result = queryExtensions(device, facts)) != kResultSuccess) return result;
    if ((result = queryText(device, CL_DEVICE_NAME, facts->deviceName)) != kResultSuccess) return result;
    if ((result = queryText(device, CL_DRIVER_VERSION, facts->driverVersion)) != kResultSuccess) return result;
    return queryPlatformName(device, facts->platformName);
}

}  // namespace spekt::internal
