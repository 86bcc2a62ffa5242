// Statements on lane vectors (see lane_vector_ops.h).
#include "kernels/lane_vector_ops.h"

#include "codegen/gen_core.h"

namespace spekt::internal {


namespace {

// name = (float8)(v0, v1, ...), one constant per lane.
void assignLaneConstant(KernelGenState* st, const LaneTypes& t, const std::string& name, const long double* v) {
    appendFormatted(st, "%s = (%s)(", name.c_str(), vectorType(t.real, t.lanes).c_str());
    // One digit before the point and 17 after it give 18 significant digits, enough for a double
    // to read back exactly; v must hold t.lanes values.
    for (int64_t e = 0; e < t.lanes; e++) appendFormatted(st, "%s%.17Le%s", e ? ", " : "", v[e], t.suffix);
    appendFormatted(st, ");\n");
}

// Falls back to an empty string when the type has no record or its record has no name, because
// laneTypesOf builds std::string from the result and a null pointer there would be undefined.
const char* nameOf(KernelGenState* st, int32_t type) {
    const CodeValue* record = lookupTypeName(st, type);
    return record != nullptr && record->name != nullptr ? record->name : "";
}

// x = a * (c + i s) where c and s are expressions.
void multiplyBy(KernelGenState* st, const std::string& x, const std::string& c, const std::string& s,
                const std::string& tw) {
    // The new real part waits in the scratch register because the next statement still needs the
    // old one; the imaginary part can be overwritten in place, as that is its last use. Only the r
    // half of tw is touched. c and s are pasted as they stand, so a signed expression comes in
    // parentheses.
    appendFormatted(st, "%sr = %sr * %s - %si * %s;\n", tw.c_str(), x.c_str(), c.c_str(), x.c_str(), s.c_str());
    appendFormatted(st, "%si = %si * %s + %sr * %s;\n", x.c_str(), x.c_str(), c.c_str(), x.c_str(), s.c_str());
    appendFormatted(st, "%sr = %sr;\n", x.c_str(), tw.c_str());
}

}  // namespace

LaneTypes laneTypesOf(KernelGenState* st, int64_t lanes) {
    LaneTypes t;
    t.lanes = lanes;
    t.real = nameOf(st, st->realType);
    t.input = nameOf(st, st->inputMemRealType);
    t.output = nameOf(st, st->outputMemRealType);
    t.index = nameOf(st, st->uintType);
    // Half a complex element is one real: 16 bytes give 8 and so ulong, 8 bytes give 4 and so
    // uint. shuffle2 needs mask elements as wide as the data's.
    t.mask = shuffleMaskOf(st->complexSize / 2);
    t.suffix = literalSuffix(st, st->realType);
    return t;
}

std::string shuffleMaskOf(int64_t elementBytes) { return elementBytes > 4 ? "ulong" : "uint"; }

std::string vectorType(const std::string& real, int64_t lanes) { return real + std::to_string(lanes); }

std::string laneSelector(int64_t lane) {
    static const char digits[] = "0123456789abcdef";
    // Lanes above 9 take a hex digit, so lane 10 gives ".sa"; the & 15 keeps the index inside the
    // table, which covers the widest OpenCL vector.
    return std::string(".s") + digits[lane & 15];
}

void declareLaneComplex(KernelGenState* st, const LaneTypes& t, const std::string& base) {
    std::string type = vectorType(t.real, t.lanes);
    appendFormatted(st, "%s %sr, %si;\n", type.c_str(), base.c_str(), base.c_str());
}

void multiplyLanes(KernelGenState* st, const std::string& x, const std::string& w, bool conjugate,
                   const std::string& tw) {
    // Conjugation is only a sign in the emitted text, so the register w keeps its value for later
    // uses.
    std::string s = conjugate ? "(-" + w + "i)" : w + "i";
    multiplyBy(st, x, w + "r", s, tw);
}

void multiplyLanesShared(KernelGenState* st, const std::string& x, const std::string& w, bool conjugate,
                         const std::string& tw) {
    std::string s = conjugate ? "(-" + w + ".y)" : w + ".y";
    multiplyBy(st, x, w + ".x", s, tw);
}

void productLanes(KernelGenState* st, const std::string& r, const std::string& a, const std::string& b) {
    // No scratch is used: the second statement reads both real parts after r's has been written,
    // which is why r must be a different register. a and b may be the same.
    appendFormatted(st, "%sr = %sr * %sr - %si * %si;\n", r.c_str(), a.c_str(), b.c_str(), a.c_str(), b.c_str());
    appendFormatted(st, "%si = %sr * %si + %si * %sr;\n", r.c_str(), a.c_str(), b.c_str(), a.c_str(), b.c_str());
}

void multiplyLanesConstant(KernelGenState* st, const LaneTypes& t, const std::string& x, const long double* c,
                           const long double* s, const std::string& tw, const std::string& factor) {
    // Overwrites the register `factor`, which the emitted code must already have declared. A
    // conjugate product is had by passing negated sines.
    assignLaneConstant(st, t, factor + "r", c);
    assignLaneConstant(st, t, factor + "i", s);
    multiplyLanes(st, x, factor, false, tw);
}

void multiplyLanesScalar(KernelGenState* st, const LaneTypes& t, const std::string& x, long double c,
                         long double s, const std::string& tw) {
    const char* X = x.c_str();
    const char* T = tw.c_str();
    const char* f = t.suffix;
    // With c = 0, s = -1 and x = 1 + 2i, tw gets 1 * 0 - 2 * (-1) = 2 and the imaginary part
    // becomes 2 * 0 + 1 * (-1) = -1, which is -i * x.
    appendFormatted(st, "%sr = %sr * %.17Le%s - %si * (%.17Le%s);\n", T, X, c, f, X, s, f);
    appendFormatted(st, "%si = %si * %.17Le%s + %sr * (%.17Le%s);\n", X, X, c, f, X, s, f);
    appendFormatted(st, "%sr = %sr;\n", X, T);
}

void scaleLanes(KernelGenState* st, const LaneTypes& t, const std::string& x, long double factor) {
    appendFormatted(st, "%sr = %sr * %.17Le%s;\n%si = %si * %.17Le%s;\n", x.c_str(), x.c_str(), factor, t.suffix,
                    x.c_str(), x.c_str(), factor, t.suffix);
}

void butterflyLanes(KernelGenState* st, const std::string& a, const std::string& b, bool rotate, bool inverse,
                    const std::string& tw) {
    const char* A = a.c_str();
    const char* B = b.c_str();
    const char* T = tw.c_str();
    // Each case puts the difference into tw first, since the sum then overwrites a while b is
    // still needed; both halves of tw are used. `inverse` matters only with `rotate`, and the
    // rotation costs no multiplication, just swapped parts and signs.
    if (!rotate) {
        // For a = 1 + 2i and b = 3 + 4i this leaves tw = -2 - 2i and then a = 4 + 6i.
        appendFormatted(st, "%sr = %sr - %sr;\n%si = %si - %si;\n", T, A, B, T, A, B);
        appendFormatted(st, "%sr = %sr + %sr;\n%si = %si + %si;\n", A, A, B, A, A, B);
    } else if (!inverse) {
        // b * -i = (b.i, -b.r)
        appendFormatted(st, "%sr = %sr - %si;\n%si = %si + %sr;\n", T, A, B, T, A, B);
        appendFormatted(st, "%sr = %sr + %si;\n%si = %si - %sr;\n", A, A, B, A, A, B);
    } else {
        // b * i = (-b.i, b.r), so the difference and the sum trade the signs they have in the
        // forward case.
        appendFormatted(st, "%sr = %sr + %si;\n%si = %si - %sr;\n", T, A, B, T, A, B);
        appendFormatted(st, "%sr = %sr - %si;\n%si = %si + %sr;\n", A, A, B, A, A, B);
    }
    // b is written last, once both results have been formed from its old value.
    appendFormatted(st, "%sr = %sr;\n%si = %si;\n", B, T, B, T);
}

}  // namespace spekt::internal
