// The DFT of any radix whose prime factors are small, on lane registers:
// prime radices by their symmetric sums (inputs j and R - j paired, so each
// constant multiplies a sum or a difference once), composite ones as a
// product of two shorter DFTs with constant twiddles between them, powers of
// two up to 16 by emitLaneDft. Every factor is a constant of the text.
#include <string>

#include "core/host_quad.h"
#include "kernels/generator_helpers.h"
#include "kernels/lane_vector_stages.h"

namespace spekt::internal {


namespace {

bool isPowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

int64_t smallestFactor(int64_t n) {
    for (int64_t p = 2; p * p <= n; p++)
        if (n % p == 0) return p;
    return n;
}

// (cos, sin) of the angle 2 pi numerator / denominator.
CosSin turn(int64_t numerator, int64_t denominator) { return cosSinPiRatioHigh(2 * numerator, denominator); }

void declarePrimeScratch(KernelGenState* st, const LaneTypes& t, int64_t half) {
    for (int64_t j = 1; j <= half; j++) {
        declareLaneComplex(st, t, "pa" + std::to_string(j));
        declareLaneComplex(st, t, "pb" + std::to_string(j));
    }
    declareLaneComplex(st, t, "pc");
    declareLaneComplex(st, t, "ps");
}

// c (or s) = the sum over j of factor(j) * <prefix>j, started from x0 for c.
void weightedSum(KernelGenState* st, const LaneTypes& t, const std::string& r, const std::string& start,
                 const std::string& prefix, int64_t half, int64_t k, int64_t p, bool sine) {
    for (const char* part : {"r", "i"}) {
        appendFormatted(st, "%s%s = ", r.c_str(), part);
        if (!start.empty()) appendFormatted(st, "%s%s", start.c_str(), part);
        for (int64_t j = 1; j <= half; j++) {
            CosSin w = turn(j * k % p, p);
            long double f = sine ? w.sin.high : w.cos.high;
            const char* plus = start.empty() && j == 1 ? "" : " + ";
            appendFormatted(st, "%s%s%lli%s * %.17Le%s", plus, prefix.c_str(), (long long)j, part, f, t.suffix);
        }
        appendFormatted(st, ";\n");
    }
}

// X_k = c -+ i s, X_{p-k} = c +- i s (upper signs forward).
void primeOutputs(KernelGenState* st, const std::string& a, const std::string& b, bool inverse) {
    const char* A = a.c_str();
    const char* B = b.c_str();
    const char* plus = inverse ? "-" : "+";
    const char* minus = inverse ? "+" : "-";
    appendFormatted(st, "%sr = pcr %s psi;\n%si = pci %s psr;\n", A, plus, A, minus);
    appendFormatted(st, "%sr = pcr %s psi;\n%si = pci %s psr;\n", B, minus, B, plus);
}

void primeDft(KernelGenState* st, const LaneTypes& t, std::string* x, int64_t p, bool inverse) {
    int64_t half = (p - 1) / 2;
    appendFormatted(st, "{\n");
    declarePrimeScratch(st, t, half);
    for (int64_t j = 1; j <= half; j++) {
        const char* J = x[j].c_str();
        const char* K = x[p - j].c_str();
        long long n = (long long)j;
        appendFormatted(st, "pa%llir = %sr + %sr;\npa%llii = %si + %si;\n", n, J, K, n, J, K);
        appendFormatted(st, "pb%llir = %sr - %sr;\npb%llii = %si - %si;\n", n, J, K, n, J, K);
    }
    for (int64_t k = 1; k <= half; k++) {
        weightedSum(st, t, "pc", x[0], "pa", half, k, p, false);
        weightedSum(st, t, "ps", "", "pb", half, k, p, true);
        primeOutputs(st, x[k], x[p - k], inverse);
    }
    for (const char* part : {"r", "i"}) {
        std::string sum = x[0] + part;
        for (int64_t j = 1; j <= half; j++) sum += " + pa" + std::to_string(j) + part;
        appendFormatted(st, "%s%s = %s;\n", x[0].c_str(), part, sum.c_str());
    }
    appendFormatted(st, "}\n");
}

void anyDft(KernelGenState* st, const LaneTypes& t, std::string* x, int64_t radix, bool inverse,
            const std::string& tw);

// radix = A B: n = B n1 + n2, k = k1 + A k2. DFTs of A over n1 for every n2,
// the twiddles w^(n2 k1), DFTs of B over n2 for every k1.
void compositeDft(KernelGenState* st, const LaneTypes& t, std::string* x, int64_t radix, bool inverse,
                  const std::string& tw) {
    int64_t A = smallestFactor(radix), B = radix / A;
    std::string y[kMaxLaneMixedRadix], sub[kMaxLaneMixedRadix];
    for (int64_t n2 = 0; n2 < B; n2++) {
        for (int64_t n1 = 0; n1 < A; n1++) sub[n1] = x[B * n1 + n2];
        anyDft(st, t, sub, A, inverse, tw);
        for (int64_t k1 = 0; k1 < A; k1++) y[n2 * A + k1] = sub[k1];
    }
    for (int64_t n2 = 1; n2 < B; n2++)
        for (int64_t k1 = 1; k1 < A; k1++) {
            CosSin w = turn(n2 * k1, radix);
            multiplyLanesScalar(st, t, y[n2 * A + k1], w.cos.high, inverse ? w.sin.high : -w.sin.high, tw);
        }
    for (int64_t k1 = 0; k1 < A; k1++) {
        for (int64_t n2 = 0; n2 < B; n2++) sub[n2] = y[n2 * A + k1];
        anyDft(st, t, sub, B, inverse, tw);
        for (int64_t k2 = 0; k2 < B; k2++) x[k1 + A * k2] = sub[k2];
    }
}

void anyDft(KernelGenState* st, const LaneTypes& t, std::string* x, int64_t radix, bool inverse,
            const std::string& tw) {
    if (radix < 2) return;
    if (isPowerOfTwo(radix) && radix <= 16) {
        emitLaneDft(st, t, x, radix, inverse, tw);
        return;
    }
    if (smallestFactor(radix) == radix) {
        primeDft(st, t, x, radix, inverse);
        return;
    }
    compositeDft(st, t, x, radix, inverse, tw);
}

}  // namespace

bool laneMixedRadixCovered(int64_t radix) {
    if (radix < 2 || radix > kMaxLaneMixedRadix) return false;
    for (int64_t n = radix; n > 1;) {
        int64_t p = smallestFactor(n);
        if (p > kMaxLanePrime) return false;
        n /= p;
    }
    return true;
}

void emitLaneDftMixed(KernelGenState* st, const LaneTypes& t, std::string* x, int64_t radix, bool inverse,
                      const std::string& tw) {
    if (st->status != 0) return;
    if (!laneMixedRadixCovered(radix)) {
        setStatus(st, kGenUnsupported);
        return;
    }
    anyDft(st, t, x, radix, inverse, tw);
}

}  // namespace spekt::internal
