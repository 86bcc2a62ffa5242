/*
 * Supplies the samples with pseudo-random host values and with the element size and configuration
 * flags of a precision code. Both fill functions draw from one rand sequence, so an added call
 * shifts the values of later ones.
 */
#include "sample_inputs.h"

#include <cstdlib>

uint64_t complexElementBytes(uint64_t precision) {
    static const uint64_t kBytes[] = {8, 16, 4, 32};
    return precision < 4 ? kBytes[precision] : 8;
}

void setSamplePrecision(TransformConfig* config, uint64_t precision) {
    // Assigning all three flags also clears one left from an earlier precision.
    config->precisionDouble = precision == kSampleDouble;
    config->precisionHalf = precision == kSampleHalf;
    config->precisionDoubleDouble = precision == kSampleDoubleDouble;
}

float randomSingle() {
    return static_cast<float>(static_cast<double>(static_cast<float>(rand()) * 2.0f / static_cast<float>(RAND_MAX)) -
                              1.0);
}

double randomDouble() { return static_cast<double>(rand()) * 2.0 / RAND_MAX - 1; }

void fillRandomSingles(float* values, uint64_t count) {
    for (uint64_t i = 0; i < count; i++) values[i] = randomSingle();
}

void fillRandomDoubles(double* values, uint64_t count) {
    for (uint64_t i = 0; i < count; i++) values[i] = randomDouble();
}
