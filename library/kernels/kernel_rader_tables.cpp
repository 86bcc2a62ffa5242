// Constant tables of the Rader stages at the top of a kernel: the powers of
// each prime's generator, and (when the kernels live in constants) the Rader
// kernel of each prime, real and imaginary parts.
#include <cmath>
#include <cstring>

#include "codegen/emitters.h"
#include "codegen/gen_core.h"
#include "kernels/generator_helpers.h"
#include "kernels/kernel_assembly.h"
#include "core/kernel_gen_state.h"
#include "core/rader_prime.h"

namespace spekt::internal {


namespace {

int64_t powerMod(int64_t g, int64_t e, int64_t p) {
    int64_t r = 1;
    for (int64_t i = 0; i < e; i++) r = (r * g) % p;
    return r;
}

// Entry k of the Rader kernel of a record: the permuted twiddles
// e^{-2 pi i g^(p-1-k) / p} (direct multiplication), or the precomputed
// spectrum divided by p - 1 (via an inner transform; stored in the compute
// precision, float pairs or double pairs).
bool kernelEntry(const KernelGenState* st, const RaderPrime& r, int64_t k, bool single, double* re,
                 double* im) {
    const int64_t p = r.prime;
    if (r.method == 1) {
        long double pi = kernelPi(st);
        long double angle = 2.0L * (long double)powerMod(r.generator, p - 1 - k, p) * pi / (long double)p;
        *re = (double)cosl(angle);
        *im = (double)-sinl(angle);
        return true;
    }
    if (r.kernelSpectrum == nullptr) return false;
    if (single) {
        const float* v = static_cast<const float*>(r.kernelSpectrum);
        *re = (float)(v[2 * k] / (float)(p - 1));
        *im = (float)(v[2 * k + 1] / (float)(p - 1));
    } else {
        const double* v = static_cast<const double*>(r.kernelSpectrum);
        *re = v[2 * k] / (double)(p - 1);
        *im = v[2 * k + 1] / (double)(p - 1);
    }
    return true;
}

void emitPowerTable(KernelGenState* st, const RaderPrime& r, const CodeValue& name) {
    appendFormatted(st, "__constant %s %s[%d]= {1", lookupTypeName(st, st->uintType)->name, name.name,
                    (int)r.prime);
    int64_t power = 1;
    for (int64_t k = 1; k < r.prime; k++) {
        power = (power * r.generator) % r.prime;
        appendFormatted(st, ", %lli", (long long)power);
    }
    appendFormatted(st, "};\n");
}

void emitKernelTable(KernelGenState* st, const RaderPrime& r, const CodeValue& name, int part) {
    const bool single = typePrecision(st->realType) != kPrecisionDouble;
    const char* suffix = literalSuffix(st, st->realType);
    appendFormatted(st, "__constant %s %s[%d]= {", lookupTypeName(st, st->realType)->name, name.name,
                    (int)(r.prime - 1));
    for (int64_t k = 0; k + 1 < r.prime && st->status == 0; k++) {
        double re = 0, im = 0;
        if (!kernelEntry(st, r, k, single, &re, &im)) {
            setStatus(st, kGenUnsupported);
            return;
        }
        double v = part == 0 ? re : im;
        if (k > 0) appendFormatted(st, ", ");
        if (single) appendFormatted(st, "%.8e%s ", (double)(float)v, suffix);
        else appendFormatted(st, "%.17e%s ", v, suffix);
    }
    appendFormatted(st, "};\n");
}

}  // namespace

void emitRaderConstantTables(KernelGenState* st) {
    if (st->status != 0 || !st->raderPresent) return;
    // No value text is defined for double-double constants; those kernels
    // keep their Rader kernels in the twiddle table.
    if (st->raderKernelsInConstants && typePrecision(st->realType) == kPrecisionDoubleDouble) {
        setStatus(st, kGenUnsupported);
        return;
    }
    for (int64_t i = 0; i < st->raderCount && st->status == 0; i++) {
        const RaderPrime& r = st->raderRecords[i];
        if (r.prime == 0) continue;
        if (st->raderPowMode == 1 && st->raderPowTables) emitPowerTable(st, r, st->raderPowTables[i]);
        if (st->raderKernelsInConstants && st->raderKernelsReal && st->raderKernelsImag) {
            emitKernelTable(st, r, st->raderKernelsReal[i], 0);
            emitKernelTable(st, r, st->raderKernelsImag[i], 1);
        }
    }
}

}  // namespace spekt::internal
