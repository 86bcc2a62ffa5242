// The unit functions of the kernel of neighbouring sequences as vector lanes
// (see sequences_across_lanes_shape.h). Stage s of radix R over
// sub-transforms of length L takes butterfly b (k = b % L, j = b / L) from
// positions b + r N / R, multiplies element r by w^(r k),
// w = e^(-+2 pi i / (L R)), and puts output q at j L R + q L + k; position p
// is the vector at p * W of a shared array.
#include <string>

#include "kernels/generator_helpers.h"
#include "kernels/lane_vector_direct.h"
#include "kernels/lane_vector_stages.h"
#include "kernels/sequences_across_lanes_shape.h"
#include "kernels/stage_normalisation.h"

namespace spekt::internal {


namespace {

std::string num(int64_t v) { return std::to_string(v); }
std::string reg(int64_t r) { return "x" + num(r); }

bool isPowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

// The parameters and the arguments of a unit function, in one order.
struct UnitList {
    std::string parameters, arguments;
    void add(const std::string& type, const std::string& name) {
        parameters += (parameters.empty() ? "" : ", ") + type + " " + name;
        arguments += (arguments.empty() ? "" : ", ") + name;
    }
};

std::string localReal(const AcrossShape& s) { return "__local " + s.t.real + "*"; }

void addArray(UnitList* l, const AcrossShape& s, const std::string& array) {
    l->add(localReal(s), array + "Re");
    l->add(localReal(s), array + "Im");
}

UnitList blockList(const AcrossShape& s, const std::string& buffer, const std::string& type,
                   const std::string& array) {
    UnitList l;
    l.add(type, buffer);
    addArray(&l, s, array);
    for (int64_t e = 0; e < s.W; e++) l.add(s.t.index, acrossRow(e));
    l.add(s.t.index, "laneUnit");
    return l;
}

UnitList readList(const AcrossShape& s) {
    return blockList(s, "inputs", "__global const " + vectorType(s.t.input, 2) + "*", "lane0");
}

UnitList writeList(const AcrossShape& s, const std::string& from) {
    return blockList(s, "outputs", "__global " + vectorType(s.t.output, 2) + "*", from);
}

UnitList stageList(const KernelGenState* st, const AcrossShape& s, const AcrossStage& g) {
    UnitList l;
    if (st->useTwiddleLUT) l.add("__global const " + vectorType(s.t.real, 2) + "*", "twiddleLUT");
    addArray(&l, s, g.from);
    addArray(&l, s, g.to);
    l.add(s.t.index, "laneUnit");
    return l;
}

std::string stageName(int64_t i) { return "laneStage" + num(i); }

void openFunction(KernelGenState* st, const AcrossShape& s, const std::string& name, const UnitList& l) {
    appendFormatted(st, "void %s(%s) {\n%s laneAt = 0;\n", name.c_str(), l.parameters.c_str(), s.t.index.c_str());
}

void declareSquare(KernelGenState* st, const AcrossShape& s, std::string* v) {
    for (int64_t e = 0; e < s.W; e++) {
        v[e] = "v" + num(e);
        declareLaneComplex(st, s.t, v[e]);
    }
}

// Block laneUnit of W positions: register e = positions c W .. c W + W - 1
// of sequence e, transposed into register i = position c W + i of every
// sequence.
void readBlockFunction(KernelGenState* st, const AcrossShape& s) {
    std::string v[kAcrossMaxLanes];
    openFunction(st, s, "laneReadBlock", readList(s));
    declareSquare(st, s, v);
    for (int64_t e = 0; e < s.W; e++) loadLanesWide(st, s.t, v[e], "inputs", acrossRow(e) + " + laneUnit * " + num(s.W));
    transposeLanes(st, s.t, v, "r");
    transposeLanes(st, s.t, v, "i");
    appendFormatted(st, "laneAt = laneUnit * %lli;\n", (long long)(s.W * s.W));
    for (int64_t i = 0; i < s.W; i++) storeLanesPlane(st, s.t, "lane0", "laneAt + " + num(i * s.W), v[i]);
    appendFormatted(st, "}\n");
}

void writeBlockFunction(KernelGenState* st, const AcrossShape& s, const std::string& from) {
    std::string v[kAcrossMaxLanes];
    openFunction(st, s, "laneWriteBlock", writeList(s, from));
    declareSquare(st, s, v);
    appendFormatted(st, "laneAt = laneUnit * %lli;\n", (long long)(s.W * s.W));
    for (int64_t i = 0; i < s.W; i++) loadLanesPlane(st, s.t, v[i], from, "laneAt + " + num(i * s.W));
    transposeLanes(st, s.t, v, "r");
    transposeLanes(st, s.t, v, "i");
    for (int64_t e = 0; e < s.W; e++)
        storeLanesWide(st, s.t, "outputs", acrossRow(e) + " + laneUnit * " + num(s.W), v[e]);
    appendFormatted(st, "}\n");
}

// w = the entry of the stage's table at block `block` for k = laneK.
void tableEntry(KernelGenState* st, const AcrossShape& s, const std::string& w, int64_t at) {
    appendFormatted(st, "%s %s = twiddleLUT[laneK + %lli];\n", vectorType(s.t.real, 2).c_str(), w.c_str(),
                    (long long)at);
}

// A stage of a power of two 2^p keeps one block per radix-2 layer: w^(2^e)
// in block p-1-e; the other powers are products of those.
void powerOfTwoTwiddles(KernelGenState* st, const AcrossShape& s, const AcrossStage& g) {
    int64_t p = 0;
    while ((int64_t(1) << p) < g.R) p++;
    for (int64_t e = 0; e < p; e++) tableEntry(st, s, "w" + num(int64_t(1) << e), g.lutOffset + (p - 1 - e) * g.L);
    std::string complex = vectorType(s.t.real, 2);
    for (int64_t r = 3; r < g.R; r++) {
        int64_t high = int64_t(1) << p;
        while (high > r) high /= 2;
        if (high == r) continue;
        std::string a = "w" + num(r - high), b = "w" + num(high);
        appendFormatted(st, "%s w%lli = (%s)(%s.x * %s.x - %s.y * %s.y, %s.x * %s.y + %s.y * %s.x);\n",
                        complex.c_str(), (long long)r, complex.c_str(), a.c_str(), b.c_str(), a.c_str(), b.c_str(),
                        a.c_str(), b.c_str(), a.c_str(), b.c_str());
    }
    for (int64_t r = 1; r < g.R; r++) multiplyLanesShared(st, reg(r), "w" + num(r), !st->inverseStages, "lt");
}

// Any other radix keeps one block per element r >= 1: w^r in block R-1-r.
void twiddles(KernelGenState* st, const AcrossShape& s, const AcrossStage& g) {
    if (g.L <= 1) return;
    appendFormatted(st, "%s laneK = laneUnit %% %lli;\n", s.t.index.c_str(), (long long)g.L);
    if (isPowerOfTwo(g.R)) {
        powerOfTwoTwiddles(st, s, g);
        return;
    }
    for (int64_t r = 1; r < g.R; r++) {
        tableEntry(st, s, "w" + num(r), g.lutOffset + (g.R - 1 - r) * g.L);
        multiplyLanesShared(st, reg(r), "w" + num(r), !st->inverseStages, "lt");
    }
}

void stageFunction(KernelGenState* st, const AcrossShape& s, const AcrossStage& g, int64_t i) {
    int64_t step = s.N / g.R;
    std::string out[kMaxLaneMixedRadix];
    openFunction(st, s, stageName(i), stageList(st, s, g));
    for (int64_t r = 0; r < g.R; r++) declareLaneComplex(st, s.t, reg(r));
    declareLaneComplex(st, s.t, "lt");
    appendFormatted(st, "laneAt = laneUnit * %lli;\n", (long long)s.W);
    for (int64_t r = 0; r < g.R; r++) {
        out[r] = reg(r);
        loadLanesPlane(st, s.t, out[r], g.from, "laneAt + " + num(r * step * s.W));
    }
    twiddles(st, s, g);
    emitLaneDftMixed(st, s.t, out, g.R, st->inverseStages != 0, "lt");
    long double n = g.first ? stageScaleLength(st, 1, st->inverseStages ? 1.0 : -1.0) : 1;
    if (n != 1)
        for (int64_t r = 0; r < g.R; r++) scaleLanes(st, s.t, out[r], 1.0L / n);
    // j L R + k = b + j L (R - 1).
    appendFormatted(st, "laneAt = (laneUnit + (laneUnit / %lli) * %lli) * %lli;\n", (long long)g.L,
                    (long long)(g.L * (g.R - 1)), (long long)s.W);
    for (int64_t q = 0; q < g.R; q++) storeLanesPlane(st, s.t, g.to, "laneAt + " + num(q * g.L * s.W), out[q]);
    appendFormatted(st, "}\n");
}

}  // namespace

void emitAcrossUnitFunctions(KernelGenState* st, const AcrossShape& s) {
    if (st->status != 0) return;
    declareWideTypes(st, s.t);
    declarePlaneLoad(st, s.t);
    readBlockFunction(st, s);
    for (int64_t i = 0; i < st->stageCount && st->status == 0; i++) stageFunction(st, s, acrossStage(st, i), i);
    writeBlockFunction(st, s, acrossLastArray(st));
}

void callAcrossReadBlock(KernelGenState* st, const AcrossShape& s) {
    appendFormatted(st, "laneReadBlock(%s);\n", readList(s).arguments.c_str());
}

void callAcrossStage(KernelGenState* st, const AcrossShape& s, const AcrossStage& g, int64_t i) {
    appendFormatted(st, "%s(%s);\n", stageName(i).c_str(), stageList(st, s, g).arguments.c_str());
}

void callAcrossWriteBlock(KernelGenState* st, const AcrossShape& s, const std::string& from) {
    appendFormatted(st, "laneWriteBlock(%s);\n", writeList(s, from).arguments.c_str());
}

}  // namespace spekt::internal
