/*
 * Converts between the harness's doubles and the raw bytes a device buffer holds, in either
 * precision. Double data is copied bit for bit; single data is rounded on the way in and widened
 * exactly on the way back.
 */
#include <cstring>

#include "bench_peer.h"

std::vector<unsigned char> storedBytes(const std::vector<double>& values, bool isDouble) {
    std::vector<unsigned char> bytes(values.size() * (isDouble ? sizeof(double) : sizeof(float)));
    if (isDouble) {
        memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    }
    float* f = reinterpret_cast<float*>(bytes.data());
    for (size_t i = 0; i < values.size(); i++) f[i] = static_cast<float>(values[i]);
    return bytes;
}

std::vector<double> valuesOf(const std::vector<unsigned char>& bytes, bool isDouble) {
    // The precision must be the one the bytes were stored with: 128 bytes are 32 floats but 16
    // doubles.
    size_t count = bytes.size() / (isDouble ? sizeof(double) : sizeof(float));
    std::vector<double> values(count);
    if (isDouble) {
        memcpy(values.data(), bytes.data(), bytes.size());
        return values;
    }
    const float* f = reinterpret_cast<const float*>(bytes.data());
    for (size_t i = 0; i < count; i++) values[i] = f[i];
    return values;
}
