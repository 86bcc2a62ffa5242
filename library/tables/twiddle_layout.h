// Layout of a kernel's twiddle lookup table: which regions it holds, where
// each starts and how many entries it takes. Pure host arithmetic; the
// builder (twiddle_table.h), the kernel assembly (running lutOffset) and the
// stage generators all size a stage region with twiddleStageBlocks, so the
// offsets they compute cannot drift apart.
#pragma once

#include <cstdint>

// Number of subLength-sized blocks a stage of radix `radix` owns in the
// table. A Rader stage (raderStage non-zero: its stageRader entry is set)
// takes `radix` blocks (entry i*r + j); a power of two 2^k takes k blocks
// (one per radix-2 layer of the butterfly); any other radix takes radix-1
// blocks (one per non-trivial element). The size follows the stage's own
// kind, never the radix alone: a prime that is a direct radix in one
// configuration can be a Rader stage in another.
int64_t twiddleStageBlocks(int64_t radix, int raderStage);
