// Whole-vector moves of lane registers (see lane_vector_ops.h): aligned
// global loads and stores split into parts by shuffles, and transpositions
// between lanes and registers.
#include <string>

#include "codegen/gen_core.h"
#include "kernels/lane_vector_ops.h"

namespace spekt::internal {


namespace {

// "(uint8)(a0, a1, ...)" of `count` indices.
std::string indexVector(const std::string& mask, const int64_t* index, int64_t count) {
    std::string text = "(" + mask + std::to_string(count) + ")(";
    for (int64_t e = 0; e < count; e++) text += (e ? ", " : "") + std::to_string(index[e]);
    return text + ")";
}

std::string maskText(const LaneTypes& t, const int64_t* index) { return indexVector(t.mask, index, t.lanes); }

// Lanes e of the pair (a, b) counted 0 .. 2 lanes - 1 as shuffle2 counts them.
std::string everyOther(const LaneTypes& t, int64_t first) {
    int64_t index[16];
    for (int64_t e = 0; e < t.lanes; e++) index[e] = 2 * e + first;
    return maskText(t, index);
}

// Real and imaginary parts of lanes first .. first + lanes / 2 - 1, interleaved.
std::string interleaved(const LaneTypes& t, int64_t first) {
    int64_t index[16];
    for (int64_t e = 0; e < t.lanes; e++) index[e] = first + e / 2 + (e % 2 ? t.lanes : 0);
    return maskText(t, index);
}

}  // namespace

void loadLanesAligned(KernelGenState* st, const LaneTypes& t, const std::string& x, const std::string& buffer,
                      const std::string& at) {
    std::string type = vectorType(t.real, t.lanes);
    std::string memory = vectorType(t.input, t.lanes);
    const char* X = x.c_str();
    appendFormatted(st, "{\n%s laneA = convert_%s(*(__global const %s*)(%s + %s));\n", type.c_str(), type.c_str(),
                    memory.c_str(), buffer.c_str(), at.c_str());
    appendFormatted(st, "%s laneB = convert_%s(*(__global const %s*)(%s + %s + %lli));\n", type.c_str(),
                    type.c_str(), memory.c_str(), buffer.c_str(), at.c_str(), (long long)(t.lanes / 2));
    appendFormatted(st, "%sr = shuffle2(laneA, laneB, %s);\n%si = shuffle2(laneA, laneB, %s);\n}\n", X,
                    everyOther(t, 0).c_str(), X, everyOther(t, 1).c_str());
}

void storeLanesAligned(KernelGenState* st, const LaneTypes& t, const std::string& buffer, const std::string& at,
                       const std::string& x) {
    std::string memory = vectorType(t.output, t.lanes);
    const char* X = x.c_str();
    for (int64_t half = 0; half < 2; half++) {
        int64_t first = half * t.lanes / 2;
        appendFormatted(st, "*(__global %s*)(%s + %s + %lli) = convert_%s(shuffle2(%sr, %si, %s));\n",
                        memory.c_str(), buffer.c_str(), at.c_str(), (long long)first, memory.c_str(), X, X,
                        interleaved(t, first).c_str());
    }
}

// Stage h swaps unit e (bit h set) of vector i (bit h clear) with unit e - h
// of vector i + h, a unit being `width` consecutive elements; after every
// bit, unit e of vector i has moved to unit i of vector e.
void transposeUnits(KernelGenState* st, const std::string& type, const std::string& mask, const std::string* x,
                    int64_t count, int64_t width) {
    int64_t low[32], high[32];
    for (int64_t h = count / 2; h >= 1; h /= 2) {
        for (int64_t e = 0; e < count; e++)
            for (int64_t j = 0; j < width; j++) {
                low[e * width + j] = ((e & h) ? count + e - h : e) * width + j;
                high[e * width + j] = ((e & h) ? count + e : e + h) * width + j;
            }
        std::string lowMask = indexVector(mask, low, count * width), highMask = indexVector(mask, high, count * width);
        for (int64_t i = 0; i < count; i++) {
            if (i & h) continue;
            const char* a = x[i].c_str();
            const char* b = x[i + h].c_str();
            appendFormatted(st, "{\n%s laneT = shuffle2(%s, %s, %s);\n%s = shuffle2(%s, %s, %s);\n%s = laneT;\n}\n",
                            type.c_str(), a, b, lowMask.c_str(), b, a, b, highMask.c_str(), a);
        }
    }
}

void transposeLanes(KernelGenState* st, const LaneTypes& t, const std::string* x, const char* part) {
    std::string names[16];
    for (int64_t i = 0; i < t.lanes; i++) names[i] = x[i] + part;
    transposeUnits(st, vectorType(t.real, t.lanes), t.mask, names, t.lanes, 1);
}

}  // namespace spekt::internal
