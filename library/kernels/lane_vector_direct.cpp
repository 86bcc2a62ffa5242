// Lane-vector accesses as dereferences (see lane_vector_direct.h).
#include "kernels/lane_vector_direct.h"

#include "codegen/gen_core.h"
#include "core/element_sizes.h"

namespace spekt::internal {


namespace {

// "convert_float8(e)" where the types differ, else e itself: the conversion
// built-in of equal types still costs the CPU compiler its library call.
std::string converted(const std::string& to, const std::string& from, int64_t lanes, const std::string& e) {
    // OpenCL has no implicit conversion between vectors of different element types, so a differing
    // type needs the call. The test compares spellings, so both names must come from the same
    // naming scheme.
    return to == from ? e : "convert_" + vectorType(to, lanes) + "(" + e + ")";
}

void declareWide(KernelGenState* st, const std::string& name, const std::string& real, int32_t realType,
                 int64_t lanes) {
    // A vector's natural alignment is its full size, but an access may start at any complex
    // element. The typedef lowers the alignment to one complex value: for 8 lanes of float, a
    // 64-byte float16 aligned to 8. Without it the compiler could use aligned moves that fail at
    // odd offsets. OpenCL vectors end at 16 components, so 8 lanes is the limit.
    appendFormatted(st, "typedef %s %s __attribute__((aligned(%llu)));\n", vectorType(real, 2 * lanes).c_str(),
                    name.c_str(), (unsigned long long)(2 * elementBytesOfType(realType)));
}

// x = lanes complex elements of `buffer` from `at`, read as one `wide`
// (a typedef of 2 lanes `memoryReal`s).
void loadWide(KernelGenState* st, const LaneTypes& t, const std::string& x, const std::string& buffer,
              const std::string& at, const char* wide, const std::string& memoryReal) {
    // The braces keep laneMemory local, so several loads can follow each other in one scope. The
    // registers named x + "r" and x + "i" must already be declared outside.
    appendFormatted(st, "{\n%s laneMemory = *(__global const %s*)(%s + %s);\n",
                    vectorType(memoryReal, 2 * t.lanes).c_str(), wide, buffer.c_str(), at.c_str());
    // Memory holds r0 i0 r1 i1 and so on, so .even collects the real parts and .odd the imaginary
    // ones. Conversion comes after the split, on vectors of `lanes` components.
    appendFormatted(st, "%sr = %s;\n%si = %s;\n}\n", x.c_str(),
                    converted(t.real, memoryReal, t.lanes, "laneMemory.even").c_str(), x.c_str(),
                    converted(t.real, memoryReal, t.lanes, "laneMemory.odd").c_str());
}

}  // namespace

void declareLanePlanes(KernelGenState* st, const LaneTypes& t, const std::string& array, int64_t count) {
    // Half a complex value is one real, so this is the size of one lane vector: 8 lanes with an
    // 8-byte complex give 32. `count` is in reals per plane, not in vectors.
    long long bytes = (long long)(t.lanes * (st->complexSize / 2));
    for (const char* part : {"Re", "Im"})
        appendFormatted(st, "__local %s %s%s[%lli] __attribute__((aligned(%lli)));\n", t.real.c_str(),
                        array.c_str(), part, (long long)count, bytes);
}

// laneLoad has a fixed name and one vector type, so a program can hold only one lane width. As a
// function it must be emitted outside the kernel body.
void declarePlaneLoad(KernelGenState* st, const LaneTypes& t) {
    std::string type = vectorType(t.real, t.lanes);
    appendFormatted(st, "%s laneLoad(__local const %s* at) {\nreturn *(__local const %s*)at;\n}\n", type.c_str(),
                    t.real.c_str(), type.c_str());
}

// The vector width comes from the emitted laneLoad, not from the lane types passed here, so both
// must be of the same lane count.
void loadLanesPlane(KernelGenState* st, const LaneTypes&, const std::string& x, const std::string& array,
                    const std::string& at) {
    const char* a = array.c_str();
    appendFormatted(st, "%sr = laneLoad(%sRe + %s);\n%si = laneLoad(%sIm + %s);\n", x.c_str(), a, at.c_str(),
                    x.c_str(), a, at.c_str());
}

// The cast uses the plain vector type with its natural alignment, so `at` must be a multiple of
// the lane count. It is pasted in unparenthesized, so an expression with operators weaker than +
// needs its own parentheses.
void storeLanesPlane(KernelGenState* st, const LaneTypes& t, const std::string& array, const std::string& at,
                     const std::string& x) {
    std::string type = vectorType(t.real, t.lanes);
    const char* a = array.c_str();
    appendFormatted(st, "*(__local %s*)(%sRe + %s) = %sr;\n*(__local %s*)(%sIm + %s) = %si;\n", type.c_str(), a,
                    at.c_str(), x.c_str(), type.c_str(), a, at.c_str(), x.c_str());
}

void storeGatheredPlane(KernelGenState* st, const LaneTypes& t, const std::string& array, const std::string& at,
                        const std::string* source, const int64_t* lane) {
    std::string type = vectorType(t.real, t.lanes);
    const char* parts[2] = {"r", "i"};
    const char* planes[2] = {"Re", "Im"};
    for (int part = 0; part < 2; part++) {
        std::string v = "(" + type + ")(";
        for (int64_t e = 0; e < t.lanes; e++) v += (e ? ", " : "") + source[e] + parts[part] + laneSelector(lane[e]);
        // The vector literal in v is still open; the format string supplies its closing
        // parenthesis.
        appendFormatted(st, "*(__local %s*)(%s%s + %s) = %s);\n", type.c_str(), array.c_str(), planes[part],
                        at.c_str(), v.c_str());
    }
}

// The buffer types follow the memory precisions and the table type the compute precision. The
// names are fixed, so these are declared once per program.
void declareWideTypes(KernelGenState* st, const LaneTypes& t) {
    declareWide(st, "laneWideIn", t.input, st->inputMemRealType, t.lanes);
    declareWide(st, "laneWideOut", t.output, st->outputMemRealType, t.lanes);
    declareWide(st, "laneWideTable", t.real, st->realType, t.lanes);
}

void loadLanesWide(KernelGenState* st, const LaneTypes& t, const std::string& x, const std::string& buffer,
                   const std::string& at) {
    loadWide(st, t, x, buffer, at, "laneWideIn", t.input);
}

// The table is already in compute precision, so no conversion call is printed.
void loadLanesTable(KernelGenState* st, const LaneTypes& t, const std::string& x, const std::string& at) {
    loadWide(st, t, x, "twiddleLUT", at, "laneWideTable", t.real);
}

void interleaveLanesWide(KernelGenState* st, const LaneTypes& t, const std::string& z, const std::string& x) {
    // The conversions go into temporaries because the literal below names each part once per lane;
    // written inline, the call would be repeated that often.
    std::string re = converted(t.output, t.real, t.lanes, x + "r");
    std::string im = converted(t.output, t.real, t.lanes, x + "i");
    std::string narrow = vectorType(t.output, t.lanes);
    appendFormatted(st, "{\n%s laneOutRe = %s;\n%s laneOutIm = %s;\n", narrow.c_str(), re.c_str(), narrow.c_str(),
                    im.c_str());
    std::string pairs = "(" + vectorType(t.output, 2 * t.lanes) + ")(";
    // Lays the lanes out as memory expects: re0, im0, re1, im1 and so on, the inverse of the
    // .even/.odd split in loadWide.
    for (int64_t e = 0; e < t.lanes; e++)
        pairs += (e ? ", laneOutRe" : "laneOutRe") + laneSelector(e) + ", laneOutIm" + laneSelector(e);
    appendFormatted(st, "%s = %s);\n}\n", z.c_str(), pairs.c_str());
}

void storeLanesWide(KernelGenState* st, const LaneTypes& t, const std::string& buffer, const std::string& at,
                    const std::string& x) {
    appendFormatted(st, "{\n%s laneWide;\n", vectorType(t.output, 2 * t.lanes).c_str());
    // The inner block assigns the laneWide declared by the outer one, which also keeps that name
    // free for the next store.
    interleaveLanesWide(st, t, "laneWide", x);
    storeWide(st, buffer, at, "laneWide");
    appendFormatted(st, "}\n");
}

// z must already be interleaved and in the output type, since nothing is converted here.
void storeWide(KernelGenState* st, const std::string& buffer, const std::string& at, const std::string& z) {
    appendFormatted(st, "*(__global laneWideOut*)(%s + %s) = %s;\n", buffer.c_str(), at.c_str(), z.c_str());
}

// Emit this at program scope ahead of the kernel, with the lane count its later loads and stores
// use.
void emitLaneAccessFunctions(KernelGenState* st, int64_t lanes) {
    if (st->status != 0) return;
    LaneTypes t = laneTypesOf(st, lanes);
    declareWideTypes(st, t);
    declarePlaneLoad(st, t);
}

}  // namespace spekt::internal
