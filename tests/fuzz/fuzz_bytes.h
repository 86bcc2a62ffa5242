// Reads a fuzz input as a sequence of values. Each value takes nine bytes, so
// a changed byte changes one value and never shifts the ones behind it: a
// selector byte below the table size picks one of the interesting values
// (edges of the ranges the library checks), any other selector takes the
// eight bytes behind it as they are. A spent input reads as zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    uint64_t word() {
        uint64_t v = 0;
        for (int i = 0; i < 8; i++) v |= uint64_t(byte()) << (8 * i);
        return v;
    }

    uint64_t value() {
        uint8_t selector = byte();
        uint64_t raw = word();
        size_t count = sizeof(kInteresting) / sizeof(kInteresting[0]);
        return selector < count ? kInteresting[selector] : raw;
    }

    // A value, then one byte: `fallback` (three times in four) or the value.
    uint64_t maybe(uint64_t fallback) {
        uint64_t v = value();
        return small(3) == 0 ? v : fallback;
    }

    // A value in [0, bound] (bound + 1 values picked by one byte).
    uint64_t small(uint64_t bound) { return byte() % (bound + 1); }

private:
    static constexpr uint64_t kInteresting[] = {
        0,         1,        2,         3,        4,          5,         7,          8,
        11,        13,       16,        17,       31,         32,        63,         64,
        97,        127,      128,       1000,     1024,       4096,      4099,       8192,
        65536,     65537,    1u << 20,  1u << 31, 1ull << 32, (1ull << 32) + 1, (1ull << 40) + 1, 1ull << 62,
        1ull << 63, ~0ull,   ~0ull - 1, 24,       40,         48,        12,         6,
    };
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
