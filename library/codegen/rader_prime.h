// One prime of a kernel that is handled by Rader's algorithm.
//
// The planner fills the planning fields, the table builders the offsets, and
// the code generator gives each record its generated names. The records of one
// kernel form one zero-filled array (KernelGenState::raderRecords).
#pragma once

#include <cstdint>

#include "codegen/code_value.h"

// Largest radix index used by the per-radix tables (radices 2 to 32).
constexpr int kRadixTableSize = 33;
// Inner transforms have lengths p - 1 < 2^15, hence at most 15 stages; keep room.
constexpr int kMaxInnerStages = 32;

struct RaderPrime {
    // planning
    int64_t prime;       // p
    int64_t generator;   // smallest primitive root of p
    int64_t multiplicity;  // times p divides the length (counted down while stages are built)
    int64_t method;      // 0 = via an inner FFT of length p - 1, 1 = direct multiplication
    int64_t innerLength;  // p - 1 (method 0)
    int64_t innerBatch;   // kernel length / p (method 0)
    int64_t innerStageCounts[kRadixTableSize];
    int64_t innerRegisters[kRadixTableSize];
    int64_t innerMinRegisters;
    int64_t innerMaxRegisters;
    int64_t innerStageCount;
    int64_t innerStages[kMaxInnerStages];

    // tables
    int64_t lutForwardOffset;
    int64_t lutInverseOffset;
    int64_t lutKernelOffset;
    int64_t powOffset;
    const void* kernelSpectrum;  // host copy of the inner kernel's spectrum (method 0)

    // generated names: "g_pow_%d", "r_rader_kernel_%d", "i_rader_kernel_%d"
    CodeValue gPow;
    CodeValue rRaderKernel;
    CodeValue iRaderKernel;
};
