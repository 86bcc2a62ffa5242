/*
 * Computes expected convolution results on the host in long double, on grids stored with x varying
 * fastest. Plain products are summed point by point in space, so no transform enters the
 * reference. Unit-magnitude products need the spectrum, so they pass through a direct DFT applied
 * one axis after another, are scaled, and are transformed back. Both routes add the contributions
 * of the inputs into one output component.
 */
#include "convolution_reference.h"

#include <cmath>

namespace {

// The length is cast to signed first, since an unsigned modulus would convert a negative v. The
// remainder keeps the sign of v: for v = -3 and n = 8 it is -3, and adding 8 gives 5.
uint64_t wrap(int64_t v, uint64_t n) {
    int64_t m = v % static_cast<int64_t>(n);
    return static_cast<uint64_t>(m < 0 ? m + static_cast<int64_t>(n) : m);
}

uint64_t at(const ConvolutionGrid& g, uint64_t x, uint64_t y, uint64_t z) { return x + g.n[0] * (y + g.n[1] * z); }

// The DFT along one dimension of every line of the grid.
void dftAlong(const ConvolutionGrid& g, std::vector<LongComplex>& v, int axis, int direction) {
    const long double pi = acosl(-1.0L);
    uint64_t n = g.n[axis];
    uint64_t step = axis == 0 ? 1 : (axis == 1 ? g.n[0] : g.n[0] * g.n[1]);
    std::vector<LongComplex> line(n);
    for (uint64_t base = 0; base < g.points(); base++) {
        // Keeps only the bases whose coordinate along the axis is 0, one per line. With lengths 4,
        // 3, 1 and axis 1 the step is 4, so bases 0 to 3 pass and 4 to 11 are skipped.
        if ((base / step) % n != 0) continue;
        for (uint64_t f = 0; f < n; f++) {
            LongComplex sum = 0;
            for (uint64_t t = 0; t < n; t++) {
                // Reducing f * t modulo n leaves the root of unity unchanged and keeps the angle
                // within one turn, where less precision is lost.
                long double angle = direction * 2 * pi * static_cast<long double>((f * t) % n) / n;
                sum += v[base + t * step] * LongComplex(cosl(angle), sinl(angle));
            }
            line[f] = sum;
        }
        // Written back only once every frequency is done, because each sum reads the whole
        // original line.
        for (uint64_t f = 0; f < n; f++) v[base + f * step] = line[f];
    }
}

}  // namespace

std::vector<LongComplex> circularConvolution(const ConvolutionGrid& g, const std::vector<LongComplex>& k,
                                             const std::vector<LongComplex>& x, bool conjugate) {
    std::vector<LongComplex> y(g.points());
    for (uint64_t pz = 0; pz < g.n[2]; pz++)
        for (uint64_t py = 0; py < g.n[1]; py++)
            for (uint64_t px = 0; px < g.n[0]; px++) {
                LongComplex sum = 0;
                for (uint64_t mz = 0; mz < g.n[2]; mz++)
                    for (uint64_t my = 0; my < g.n[1]; my++)
                        for (uint64_t mx = 0; mx < g.n[0]; mx++) {
                            // For p = 6, m = 5 and n = 8, correlation reads k at 11, wrapped to 3,
                            // and convolution reads x at 1.
                            int sign = conjugate ? 1 : -1;
                            uint64_t qx = wrap(static_cast<int64_t>(px) + sign * static_cast<int64_t>(mx), g.n[0]);
                            uint64_t qy = wrap(static_cast<int64_t>(py) + sign * static_cast<int64_t>(my), g.n[1]);
                            uint64_t qz = wrap(static_cast<int64_t>(pz) + sign * static_cast<int64_t>(mz), g.n[2]);
                            if (conjugate) sum += k[at(g, qx, qy, qz)] * std::conj(x[at(g, mx, my, mz)]);
                            else sum += k[at(g, mx, my, mz)] * x[at(g, qx, qy, qz)];
                        }
                y[at(g, px, py, pz)] = sum;
            }
    return y;
}

std::vector<LongComplex> gridDft(const ConvolutionGrid& g, const std::vector<LongComplex>& x, int direction) {
    std::vector<LongComplex> v = x;
    // A length of 1 is skipped because its DFT is the identity.
    for (int axis = 0; axis < 3; axis++)
        if (g.n[axis] > 1) dftAlong(g, v, axis, direction);
    return v;
}

std::vector<LongComplex> convolveComponents(const ConvolutionGrid& g,
                                            const std::vector<const std::vector<LongComplex>*>& kernels,
                                            const std::vector<const std::vector<LongComplex>*>& inputs,
                                            bool conjugate, bool unitMagnitude) {
    std::vector<LongComplex> y(g.points());
    if (!unitMagnitude) {
        for (size_t i = 0; i < inputs.size(); i++) {
            std::vector<LongComplex> part = circularConvolution(g, *kernels[i], *inputs[i], conjugate);
            for (uint64_t p = 0; p < g.points(); p++) y[p] += part[p];
        }
        return y;
    }
    std::vector<LongComplex> sum(g.points());
    for (size_t i = 0; i < inputs.size(); i++) {
        std::vector<LongComplex> K = gridDft(g, *kernels[i], -1), X = gridDft(g, *inputs[i], -1);
        for (uint64_t p = 0; p < g.points(); p++) sum[p] += K[p] * (conjugate ? std::conj(X[p]) : X[p]);
    }
    // Scaling comes after the sum over inputs: it is not linear, so scaling each product
    // separately would give another result.
    for (LongComplex& s : sum) s /= std::abs(s);
    y = gridDft(g, sum, 1);
    for (LongComplex& v : y) v /= static_cast<long double>(g.points());
    return y;
}
