// Rader tables of a kernel: the powers of each prime's generator that the
// Rader stages look up, and the kernel spectra of the Rader-by-FFT primes,
// kept once per distinct prime in the application's cache.
#pragma once

#include <cstdint>

#include "core/app_records.h"
#include "core/host_quad.h"
#include "core/rader_prime.h"
#include "spekt/spekt.h"

namespace spekt::internal {


// Entries the cache of inner-transform spectra holds (raderKernelPrime and
// its sibling arrays of TransformApp).
constexpr uint64_t kRaderSpectrumCacheEntries = SPEKT_RADER_SPECTRUM_CACHE_ENTRIES;

// The power table of a kernel: for every record with a prime, in list
// order, p entries 1, g, g^2, ..., g^(p-1) mod p (the last is 1 again); each
// record's powOffset is set to its first entry. Writes into `values` when
// it is not null; returns the number of entries.
uint64_t raderPowerEntries(KernelGenState* st, uint32_t* values);

// Gives the kernel of `upload` (axis `axis`, upload index `index`) its power
// table: the application's table of that axis and upload when it holds
// exactly this kernel's entries, otherwise a table of the kernel's own,
// released with the kernel. Nothing when the kernel does not use a power
// buffer (useRaderPow 0). Results: 0, 1 (allocation), 4001.
ResultCode buildRaderPowTable(TransformApp* app, AxisUpload* upload, uint64_t axis, uint64_t index);

// The Rader kernel b[j] = exp(-2 pi i g^(p-1-j) / p), j = 0 .. p-2, of a
// prime, packed in the layout of precisionLevel (0 single, 1 double, 3
// double-double); `out` holds (p-1) * twiddleEntryBytes(level) bytes.
// Returns 1 when the host scratch cannot be allocated.
ResultCode raderKernelSequence(const RaderPrime& record, int precisionLevel, void* out);

// Entry k of a spectrum stored in the layout of precisionLevel; the low
// parts are zero unless the layout is double-double.
void raderSpectrumEntry(const void* spectrum, int precisionLevel, int64_t k, HighLow* re, HighLow* im);

// Fills `out` (bytes bytes) with the unnormalised forward transform of the
// record's kernel sequence; imageOffset is where the spectrum sits behind
// the image's Rader table position (used when loading an image).
using RaderSpectrumFill = ResultCode (*)(TransformApp* app, const RaderPrime& record, int precisionLevel,
                                         uint64_t imageOffset, uint64_t bytes, void* out, void* context);

// Points every Rader-by-FFT record of the kernel at its spectrum: a cached
// one, or a new cache entry that `fill` makes. Results: 0, 1, 3003 (the
// cache is full), or what `fill` returns.
ResultCode buildRaderSpectra(TransformApp* app, AxisUpload* upload, RaderSpectrumFill fill, void* context);

}  // namespace spekt::internal
