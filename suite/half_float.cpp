#include "half_float.h"

#include <cstring>

namespace {

constexpr uint32_t kFloatExponentMask = 0x7F800000u;
constexpr uint32_t kFloatMantissaMask = 0x007FFFFFu;
constexpr uint32_t kFloatImplicitBit = 0x00800000u;
constexpr int kExponentBiasDifference = 127 - 15;
constexpr uint16_t kHalfInfinity = 0x7C00u;
constexpr uint16_t kHalfQuietNan = 0x7E00u;
constexpr int kDroppedBits = 23 - 10;  // mantissa bits a float has beyond a half

uint32_t bitsOf(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float floatOf(uint32_t bits) {
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// `significand` shifted right by `shift` bits, rounded to nearest with ties to even.
uint32_t shiftRoundedToEven(uint32_t significand, int shift) {
    if (shift >= 32) return 0;
    uint32_t kept = significand >> shift;
    uint32_t rest = significand & ((1u << shift) - 1u);
    uint32_t half = 1u << (shift - 1);
    if (rest > half || (rest == half && (kept & 1u) != 0)) kept++;
    return kept;
}

}  // namespace

uint16_t floatToHalf(float value) {
    uint32_t bits = bitsOf(value);
    uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    uint32_t exponentBits = bits & kFloatExponentMask;
    uint32_t mantissa = bits & kFloatMantissaMask;
    if (exponentBits == kFloatExponentMask) {
        if (mantissa == 0) return sign | kHalfInfinity;
        return sign | kHalfQuietNan | static_cast<uint16_t>((mantissa >> kDroppedBits) & 0x1FFu);
    }
    int exponent = static_cast<int>(exponentBits >> 23) - kExponentBiasDifference;  // biased for half
    if (exponent >= 0x1F) return sign | kHalfInfinity;
    if (exponent <= 0) {
        // Subnormal half (or zero): the implicit bit joins the shifted significand.
        if (exponentBits == 0) return sign;  // float zero or subnormal: far below 2^-25
        return sign | static_cast<uint16_t>(shiftRoundedToEven(mantissa | kFloatImplicitBit, kDroppedBits + 1 - exponent));
    }
    // A carry out of the rounded mantissa moves into the exponent; out of the largest binade it
    // gives exactly the infinity pattern.
    uint32_t rounded = (static_cast<uint32_t>(exponent) << 10) + shiftRoundedToEven(mantissa, kDroppedBits);
    return sign | static_cast<uint16_t>(rounded);
}

float halfToFloat(uint16_t half) {
    uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0x1F) return floatOf(sign | kFloatExponentMask | (mantissa << kDroppedBits));
    if (exponent != 0) return floatOf(sign | ((exponent + kExponentBiasDifference) << 23) | (mantissa << kDroppedBits));
    if (mantissa == 0) return floatOf(sign);
    // Subnormal half: normalise into a float.
    int shift = 0;
    while ((mantissa & 0x400u) == 0) {
        mantissa <<= 1;
        shift++;
    }
    uint32_t floatExponent = static_cast<uint32_t>(1 + kExponentBiasDifference - shift);
    return floatOf(sign | (floatExponent << 23) | ((mantissa & 0x3FFu) << kDroppedBits));
}
