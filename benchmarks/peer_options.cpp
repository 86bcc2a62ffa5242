// The options the peer benchmarks share, and the device they open.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "peer.h"

namespace {

// Returns false for a flag it doesn't know. -t and -c count as known only if the caller's
// extraFlags has their bit, so a benchmark without that option rejects them.
bool takeFlag(const char* flag, const char* value, unsigned extraFlags, PeerOptions* o) {
    if (strcmp(flag, "-d") == 0) o->device = atoi(value);
    else if (strcmp(flag, "-e") == 0) o->exponent = atoi(value);
    else if (strcmp(flag, "-n") == 0) o->lengths = parseList(value);
    else if (strcmp(flag, "-p") == 0) o->pairs = strtoull(value, nullptr, 10);
    else if (strcmp(flag, "-threads") == 0) o->threads = atoi(value);
    else if ((extraFlags & kTypeFlag) != 0 && strcmp(flag, "-t") == 0) o->type = strtoull(value, nullptr, 10);
    else if ((extraFlags & kCreationFlag) != 0 && strcmp(flag, "-c") == 0) o->creation = parseList(value);
    else return false;
    return true;
}

}  // namespace

bool parsePeerOptions(int argc, char** argv, unsigned extraFlags, PeerOptions* o) {
    // Reads flag and value in pairs, so a last flag without a value is not reached here.
    for (int i = 1; i + 1 < argc; i += 2)
        if (!takeFlag(argv[i], argv[i + 1], extraFlags, o)) return false;
    // argc counts the program name, so it is odd when each flag has its value: "-e 20 -p" gives 4
    // and is refused. Zero pairs would make the time per pair a division by zero.
    return argc % 2 == 1 && o->pairs > 0;
}

bool openNamedDevice(int index, Device* d, std::string* name) {
    if (!openDevice(index, d)) {
        fprintf(stderr, "no OpenCL device %d\n", index);
        return false;
    }
    // Zero-filled and offered one byte short, so the text ends in a null even if the query writes
    // nothing.
    char text[256] = {0};
    clGetDeviceInfo(d->device, CL_DEVICE_NAME, sizeof(text) - 1, text, nullptr);
    *name = text;
    return true;
}

void closeDevice(Device* d) {
    clReleaseCommandQueue(d->queue);
    clReleaseContext(d->context);
}
