// The generator core without emitted statements: folding, the text buffer
// and its statuses, names and parts, precision setup, built-ins and locals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gen_harness.h"

namespace {

// ---- constant folding: a constant result is computed and nothing is written ----

enum class FoldOp { Add, Sub, Mul, Div, CeilDiv, Mod, Fma };

// One row of the folding table. The integer flags decide whether a and b become integer or real
// constants; c is read for Fma alone and is passed as an integer. The expected value is a long
// double so that a double-double result can be compared beyond double precision.
struct FoldCase {
    const char* name;
    FoldOp op;
    int32_t resultType;
    long double a, b, c;
    bool aInteger, bInteger;
    long double expected;
};

// Real operands take the result's real code when it is double-double.
CodeValue* operand(GenHarness& h, long double x, bool integer, int32_t resultType) {
    // The cast drops any fraction, so rows marked integer should hold whole numbers.
    if (integer) return h.intConst(static_cast<int64_t>(x));
    return h.realConst(x, resultType == 32 ? 32 : 22);
}

long double valueOf(const CodeValue* r) {
    if (isInteger(r)) return static_cast<long double>(r->intValue);
    // The high part is widened before the low part is added. In plain double the sum would round
    // the low part away.
    if (hasParts(r)) return static_cast<long double>(r->parts[0].realValue) + r->parts[1].realValue;
    return r->realValue;
}

TEST(ConstantFolding, FoldsWithoutWritingText) {
    // The integer rows pin down where rounding happens. 3 * 2.5 = 7.5 becomes 7, while cutting 2.5
    // to 2 first would give 6. 3 - 4.5 = -1.5 becomes -1, toward zero. 7 / 2 gives 3 for Div and 4
    // for CeilDiv, and 8 / 2 stays 4 because an exact quotient must not be raised.
    const std::vector<FoldCase> cases = {
        {"int add", FoldOp::Add, 31, 3, 4, 0, true, true, 7},
        {"int sub truncates a real", FoldOp::Sub, 31, 3, 4.5, 0, true, false, -1},
        {"int mul in floating point", FoldOp::Mul, 31, 3, 2.5, 0, true, false, 7},
        {"int division", FoldOp::Div, 31, 7, 2, 0, true, true, 3},
        {"int division by a real", FoldOp::Div, 31, 7, 2, 0, true, false, 3},
        {"ceil division rounds up", FoldOp::CeilDiv, 31, 7, 2, 0, true, true, 4},
        {"ceil division exact", FoldOp::CeilDiv, 31, 8, 2, 0, true, true, 4},
        {"ceil of a real quotient", FoldOp::CeilDiv, 31, 7, 2, 0, false, true, 4},
        {"remainder", FoldOp::Mod, 31, 17, 5, 0, true, true, 2},
        {"real add in double", FoldOp::Add, 22, 0.1, 0.2, 0, false, false, 0.1 + 0.2},
        {"real fma", FoldOp::Fma, 22, 2, 3, 1, false, true, 7},
        {"int fma", FoldOp::Fma, 31, 2, 3, 1, true, true, 7},
        {"double-double keeps extra digits", FoldOp::Mul, 32, 1.0L / 3, 3, 0, false, true, 1.0L},
    };
    for (const FoldCase& c : cases) {
        // Each case gets a new harness, so a status or text left by one row cannot affect the
        // next.
        GenHarness h;
        CodeValue* r = h.blank(c.resultType);
        CodeValue* a = operand(h, c.a, c.aInteger, c.resultType);
        CodeValue* b = operand(h, c.b, c.bInteger, c.resultType);
        switch (c.op) {
            case FoldOp::Add: emitAdd(&h.st, r, a, b); break;
            case FoldOp::Sub: emitSub(&h.st, r, a, b); break;
            case FoldOp::Mul: emitMul(&h.st, r, a, b, nullptr); break;
            case FoldOp::Div: emitDiv(&h.st, r, a, b); break;
            case FoldOp::CeilDiv: emitCeilDiv(&h.st, r, a, b); break;
            case FoldOp::Mod: emitMod(&h.st, r, a, b); break;
            case FoldOp::Fma: emitFma(&h.st, r, a, b, operand(h, c.c, true, c.resultType)); break;
        }
        EXPECT_EQ(h.st.status, 0) << c.name;
        EXPECT_EQ(h.text(), "") << c.name;
        if (c.resultType == 22) {
            // Exact equality is intended: 0.1 + 0.2 must equal the sum computed in double,
            // including its rounding error.
            EXPECT_EQ(r->realValue, static_cast<double>(c.expected)) << c.name;
        } else if (c.resultType == 32) {
            // The tolerance of 1e-18 is far below the spacing of doubles near 1, about 1e-16, so
            // an error of double size would show.
            EXPECT_NEAR(static_cast<double>(valueOf(r) - c.expected), 0.0, 1e-18) << c.name;
        } else {
            EXPECT_EQ(valueOf(r), c.expected) << c.name;
        }
    }
}

TEST(ConstantFolding, ComplexAndTrigonometricConstants) {
    GenHarness h;
    CodeValue* r = h.blank(23);
    // (1 + 2i)(3 + 4i) = (3 - 8) + (4 + 6)i = -5 + 10i.
    emitMul(&h.st, r, h.complexConst(1, 2, 23), h.complexConst(3, 4, 23), nullptr);
    EXPECT_EQ(r->parts[0].realValue, -5.0);
    EXPECT_EQ(r->parts[1].realValue, 10.0);
    // The result may be one of the operands.
    emitMul(&h.st, r, r, r, nullptr);  // (-5 + 10i)^2 = -75 - 100i
    EXPECT_EQ(r->parts[0].realValue, -75.0);
    // Needs the old real part: if -75 were stored before the imaginary part was computed, the
    // result would be -75 * 10 + 10 * -75 = -1500.
    EXPECT_EQ(r->parts[1].realValue, -100.0);
    CodeValue* w = h.blank(23);
    emitSinCos(&h.st, w, h.realConst(0.5, 22));
    // The cosine goes to part 0 and the sine to part 1, so the pair is the complex number
    // exp(0.5i).
    EXPECT_EQ(w->parts[0].realValue, std::cos(0.5));
    EXPECT_EQ(w->parts[1].realValue, std::sin(0.5));
    CodeValue* i = h.intConst(41);
    emitIncrement(&h.st, i);
    EXPECT_EQ(i->intValue, 42);
    CodeValue* n = h.blank(22);
    emitNegate(&h.st, n, h.realConst(1.25, 22));
    EXPECT_EQ(n->realValue, -1.25);
    EXPECT_EQ(h.st.status, 0);
    EXPECT_EQ(h.text(), "");
}

TEST(ConstantFolding, DivisionByZeroIsRefused) {
    GenHarness h;
    // The error is reported through the state's status; emitDiv gives the caller no return value
    // to check here.
    emitDiv(&h.st, h.blank(31), h.intConst(1), h.intConst(0));
    EXPECT_EQ(h.st.status, 6);
}

TEST(ConstantFolding, PromotingADoubleConstant) {
    GenHarness h(Precision::DoubleDouble);
    // This value is a local of the test, which is why it is released by hand below.
    CodeValue q{};
    promoteToDoubleDouble(&h.st, &q, h.realConst(0.25, 22));
    ASSERT_EQ(q.type, 32);
    // 0.25 is exact in double, so promotion has nothing to put in the low part.
    EXPECT_EQ(q.parts[0].realValue, 0.25);
    EXPECT_EQ(q.parts[1].realValue, 0.0);
    releaseValue(&q);
    // A long-double constant keeps its extra bits in the low part.
    CodeValue* third = h.realConst(1.0L / 3, 32);
    // The high part is the double nearest to 1/3, and the remainder that double cannot hold goes
    // to the low part.
    EXPECT_EQ(third->parts[0].realValue, 1.0 / 3);
    EXPECT_NE(third->parts[1].realValue, 0.0);
}

// ---- the text buffer ----

TEST(CodeBuffer, FullBufferStopsAllOutputWithStatusTwo) {
    // The text buffer is 32 bytes. After the first 11 characters another short statement would
    // need 11 + 11 + 1 = 23 bytes, so its absence at the end is due to the status and not to lack
    // of room.
    GenHarness h(Precision::Float, false, 32);
    CodeValue* i = h.var(101, "i");
    emitIncrement(&h.st, i);  // "i = i + 1;\n" (11 characters) fits
    EXPECT_EQ(h.st.status, 0);
    CodeValue* longName = h.var(101, "aRatherLongIndexName");
    emitIncrement(&h.st, longName);  // 47 characters do not fit
    EXPECT_EQ(h.st.status, 2);
    emitIncrement(&h.st, i);  // would fit, but nothing is written after a status
    emitEnd(&h.st);
    EXPECT_EQ(h.text(), "i = i + 1;\n");
    EXPECT_EQ(h.st.codeLength, 11);
    EXPECT_EQ(h.st.status, 2);
}

TEST(CodeBuffer, FragmentReachingTheScratchCapacityIsStatusThree) {
    // The main buffer is large here, so the 16-byte scratch is the limit being tested. The scratch
    // must also hold the terminator, which leaves 15 characters for a fragment.
    GenHarness h(Precision::Float, false, 1 << 16, 16);
    appendFormatted(&h.st, "%s", "fifteen chars..");  // 15 + terminating zero fit
    EXPECT_EQ(h.st.status, 0);
    appendFormatted(&h.st, "%s", "sixteen chars...");  // truncated by the formatter
    EXPECT_EQ(h.st.status, 3);
    // The truncated fragment must not reach the text at all, not even its first 15 characters.
    EXPECT_EQ(h.text(), "fifteen chars..");
}

TEST(CodeBuffer, TextStaysZeroTerminatedAtExactFit) {
    GenHarness h(Precision::Float, false, 12);
    emitIncrement(&h.st, h.var(101, "i"));  // 11 characters + zero = 12 bytes
    EXPECT_EQ(h.st.status, 0);
    EXPECT_EQ(h.text(), "i = i + 1;\n");
    // The buffer is full to the last byte, so any further text must fail.
    emitEnd(&h.st);
    EXPECT_EQ(h.st.status, 2);
}

// ---- names, parts and types ----

TEST(Values, PartNamesFollowTheTypeCode) {
    GenHarness h(Precision::DoubleDouble);
    // Names and types nest two levels deep: 133 has parts of type 132, and those have parts of
    // type 122, so the suffixes chain as in z.x.y.
    CodeValue* z = h.var(133, "z");
    ASSERT_TRUE(hasParts(z));
    EXPECT_STREQ(z->parts[0].name, "z.x");
    EXPECT_EQ(z->parts[0].type, 132);
    EXPECT_STREQ(z->parts[0].parts[1].name, "z.x.y");
    EXPECT_STREQ(z->parts[1].parts[0].name, "z.y.x");
    EXPECT_EQ(z->parts[1].parts[0].type, 122);
    CodeValue* q = h.var(132, "q");
    EXPECT_STREQ(q->parts[0].name, "q.x");
    EXPECT_STREQ(q->parts[1].name, "q.y");
    CodeValue* buffer = h.var(213, "sdata");
    // A value of type 213 names a whole buffer, so it gets no .x and .y parts.
    EXPECT_FALSE(hasParts(buffer));
}

TEST(Values, NameThatDoesNotFitIsRefused) {
    GenHarness h;
    CodeValue* v = h.var(101, "short");
    // With its terminator this name needs 51 bytes. It must be refused whole, leaving the old name
    // in place rather than a cut one.
    std::string fifty(50, 'n');
    setValueName(&h.st, v, fifty.c_str());
    EXPECT_EQ(h.st.status, 6);
    EXPECT_STREQ(v->name, "short");
}

TEST(Values, SwapAndPermuteRenameWithoutText) {
    GenHarness h;
    CodeValue regs[3] = {};
    const char* names[3] = {"loc_0", "loc_1", "loc_2"};
    for (int i = 0; i < 3; i++) {
        regs[i].type = 113;
        allocateValue(&h.st, &regs[i]);
        setValueName(&h.st, &regs[i], names[i]);
    }
    // Entry i says which old register moves into slot i: slot 0 takes loc_2, slot 1 takes loc_0
    // and slot 2 takes loc_1.
    const int64_t rotate[3] = {2, 0, 1};
    permuteRegisters(&h.st, rotate, 3, regs);
    EXPECT_STREQ(regs[0].name, "loc_2");
    EXPECT_STREQ(regs[1].name, "loc_0");
    // The part names must move along with their register, or later code would address the wrong
    // components.
    EXPECT_STREQ(regs[2].parts[1].name, "loc_1.y");
    // Slots 0 and 1 held loc_2 and loc_0, so the swap brings loc_0 back to slot 0.
    swapValues(&h.st, &regs[0], &regs[1]);
    EXPECT_STREQ(regs[0].name, "loc_0");
    EXPECT_EQ(h.st.status, 0);
    // Index 0 appears twice and 2 is missing, so one register would be duplicated and another
    // lost.
    const int64_t notAPermutation[3] = {0, 0, 1};
    permuteRegisters(&h.st, notAPermutation, 3, regs);
    EXPECT_EQ(h.st.status, 6);
    EXPECT_EQ(h.text(), "");
    for (CodeValue& r : regs) releaseValue(&r);
}

TEST(TypeNames, RecordsAndQualifiers) {
    GenHarness h;
    struct Row {
        int32_t code;
        const char* text;
    };
    // In the rows for 113 and 21 the text equals that of 313 and 321, so the leading digit does
    // not change the type name there.
    const Row rows[] = {{302, "half"}, {312, "float"}, {322, "double"}, {332, "double2"},
                        {303, "half2"}, {313, "float2"}, {323, "double2"}, {333, "struct pf_quad2"},
                        {301, "unsigned int"}, {311, "int"}, {321, "ulong"}, {331, "long"},
                        {113, "float2"}, {21, "ulong"}};
    for (const Row& r : rows) EXPECT_STREQ(lookupTypeName(&h.st, r.code)->name, r.text) << r.code;
    EXPECT_STREQ(h.st.constantQualifier.name, "__constant");
    // The trailing space belongs to the qualifier text and must be kept.
    EXPECT_STREQ(h.st.functionQualifier.name, "static __inline__ ");
    EXPECT_STREQ(literalSuffix(&h.st, 103), "h");
    EXPECT_STREQ(literalSuffix(&h.st, 12), "f");
    EXPECT_STREQ(literalSuffix(&h.st, 133), "");
    EXPECT_STREQ(literalSuffix(&h.st, 11), "");
    EXPECT_EQ(h.st.status, 0);
    // The unknown code comes last because it sets the status, which the check above needs to be
    // zero.
    lookupTypeName(&h.st, 304);
    EXPECT_EQ(h.st.status, 6);
}

// ---- precision setup ----

struct PrecisionRow {
    // The last three numbers are real type codes for computing, reading and writing. The matching
    // complex code is one higher, which the loop checks by adding 1.
    const char* name;
    PrecisionChoice choice;
    int64_t axisId, uploadId, uploadCount, inverse, reorderActive;
    int32_t compute, input, output;
};

TEST(PrecisionSetup, ComputeAndMemoryTypes) {
    PrecisionChoice half{1, 0, 0, 0, 0, 0, 0}, halfMemory{1, 1, 0, 0, 0, 0, 0};
    PrecisionChoice dbl{0, 0, 1, 0, 0, 0, 0}, quad{0, 0, 0, 1, 0, 0, 0};
    PrecisionChoice quadCompute{0, 0, 0, 0, 1, 0, 0}, dblCompute{0, 0, 0, 0, 0, 1, 0}, single{};
    // The half-memory rows show that half is used at just one end of axis 0. With two uploads, the
    // forward kernel reads it on upload 1, and the inverse writes it from upload 1, or from upload
    // 0 when reordering is active. The other kernels keep type 12 on both sides.
    const PrecisionRow rows[] = {
        {"single", single, 0, 0, 1, 0, 0, 12, 12, 12},
        {"half", half, 0, 0, 1, 0, 0, 12, 2, 2},
        {"double", dbl, 0, 0, 1, 0, 0, 22, 22, 22},
        {"double-double", quad, 0, 0, 1, 0, 0, 32, 32, 32},
        {"double-double compute", quadCompute, 0, 0, 1, 0, 0, 32, 22, 22},
        {"double compute", dblCompute, 0, 0, 1, 0, 0, 22, 12, 12},
        {"half memory only: forward reads half on the last upload", halfMemory, 0, 1, 2, 0, 0, 12, 2, 12},
        {"half memory only: forward first upload", halfMemory, 0, 0, 2, 0, 0, 12, 12, 12},
        {"half memory only: inverse writes half from its last upload", halfMemory, 0, 1, 2, 1, 0, 12, 12, 2},
        {"half memory only: reordered inverse writes from upload 0", halfMemory, 0, 0, 2, 1, 1, 12, 12, 2},
        {"half memory only: other axis", halfMemory, 1, 0, 1, 0, 0, 12, 12, 12},
    };
    for (const PrecisionRow& r : rows) {
        KernelGenState st{};
        // The position fields must be set before setupPrecision, because the memory types depend
        // on the axis, the upload and the direction.
        st.axisId = r.axisId;
        st.uploadId = r.uploadId;
        st.uploadCount = r.uploadCount;
        st.inverse = r.inverse;
        st.reorderActive = r.reorderActive;
        setupPrecision(&st, r.choice);
        EXPECT_EQ(st.realType, r.compute) << r.name;
        EXPECT_EQ(st.complexType, r.compute + 1) << r.name;
        EXPECT_EQ(st.inputMemRealType, r.input) << r.name;
        EXPECT_EQ(st.inputMemComplexType, r.input + 1) << r.name;
        EXPECT_EQ(st.outputMemRealType, r.output) << r.name;
        EXPECT_EQ(st.intType, 11);
        EXPECT_EQ(st.uintType, 1);
        releaseCoreValues(&st);
    }
    KernelGenState wide{};
    // Wide indexing moves the index types from 11 and 1 to 31 and 21, while uint32Type must stay
    // 1.
    wide.wideIndexing = 1;
    setupPrecision(&wide, single);
    EXPECT_EQ(wide.intType, 31);
    EXPECT_EQ(wide.uintType, 21);
    EXPECT_EQ(wide.uint32Type, 1);
    releaseCoreValues(&wide);
}

// ---- built-ins ----

TEST(Builtins, WorkItemNamesFollowTheGroupIdSwap) {
    struct Row {
        int64_t swap;
        const char* global[3];
        const char* group[3];
    };
    // When group ids are swapped, the global id is rebuilt from the local id and the exchanged
    // group id, multiplied by the size of its own axis. With swap 1, local id 5 and
    // get_group_id(1) equal to 2 give 5 + 2 * 64 = 133. The axis outside the swap keeps the plain
    // built-in.
    const Row rows[] = {
        {0, {"get_global_id(0)", "get_global_id(1)", "get_global_id(2)"},
         {"get_group_id(0)", "get_group_id(1)", "get_group_id(2)"}},
        {1, {"(get_local_id(0) + get_group_id(1) * 64)", "(get_local_id(1) + get_group_id(0) * 4)", "get_global_id(2)"},
         {"get_group_id(1)", "get_group_id(0)", "get_group_id(2)"}},
        {2, {"(get_local_id(0) + get_group_id(2) * 64)", "get_global_id(1)", "(get_local_id(2) + get_group_id(0) * 1)"},
         {"get_group_id(2)", "get_group_id(1)", "get_group_id(0)"}},
    };
    for (const Row& r : rows) {
        KernelGenState st{};
        setIntConstant(&st.groupSize[0], 64);
        setIntConstant(&st.groupSize[1], 4);
        setIntConstant(&st.groupSize[2], 1);
        st.groupIdSwap = r.swap;
        // Just the Y shift and the input offset are requested, so the checks below can tell named
        // values from those left at type 0.
        st.useWorkGroupShift[1] = 1;
        st.useInputOffset = 1;
        st.wideIndexing = 1;
        setupPrecision(&st, PrecisionChoice{});
        // Runs after setupPrecision, which sets the type codes that the named values carry.
        nameBuiltins(&st);
        ASSERT_EQ(st.status, 0);
        for (int i = 0; i < 3; i++) {
            EXPECT_STREQ(st.globalId[i].name, r.global[i]) << r.swap << " " << i;
            EXPECT_STREQ(st.groupId[i].name, r.group[i]) << r.swap << " " << i;
            EXPECT_EQ(st.globalId[i].type, 101);
        }
        EXPECT_STREQ(st.localId[2].name, "get_local_id(2)");
        EXPECT_STREQ(st.localSizeText[0].name, "64");
        EXPECT_STREQ(st.workGroupShift[1].name, "workGroupShiftY");
        EXPECT_EQ(st.workGroupShift[1].type, 121);
        EXPECT_EQ(st.workGroupShift[0].type, 0);
        EXPECT_STREQ(st.inputOffsetValue.name, "inputOffset");
        EXPECT_EQ(st.outputOffsetValue.type, 0);
        EXPECT_STREQ(st.inputs.name, "inputs");
        EXPECT_EQ(st.inputs.type, 213);
        EXPECT_EQ(st.sdata.type, 213);
        releaseCoreValues(&st);
    }
}

// ---- local variables ----

std::vector<std::string> declaredNames(const std::string& text) {
    // Collects the declared names in order, skipping initialisers and empty lines. For "float2
    // temp_0;" the last space is at 6 and the length is 14, so 14 - 6 - 2 = 6 characters are
    // taken, without the semicolon. The text must end with a newline: otherwise find returns npos
    // and start wraps to 0.
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.find(" = ") != std::string::npos || line.empty()) continue;
        size_t space = line.rfind(' ');
        names.push_back(line.substr(space + 1, line.size() - space - 2));
    }
    return names;
}

// Holds a small 16-point kernel state that each test adjusts before calling declare. The stage
// radices 8 and 2 multiply to the length of 16.
struct LocalsFixture : ::testing::Test {
    KernelGenState st{};
    void SetUp() override {
        // Four registers per thread and three loc registers are what the expected lists show as
        // temp_0 to temp_3 and loc_0 to loc_2.
        st.registersPerThread = 4;
        st.registerMultiplier = 1;
        st.locCount = 3;
        st.stageCount = 2;
        st.stageRadix[0] = 8;
        st.stageRadix[1] = 2;
        st.maxCompositeRadix = 1;
        // Transform and axis length are equal, so one kernel covers the axis; the double-double
        // test lowers the first to change that.
        setIntConstant(&st.transformLength, 16);
        setIntConstant(&st.axisLength, 16);
        setIntConstant(&st.uploadStride, 1);
        setIntConstant(&st.groupSize[0], 4);
        setIntConstant(&st.groupSize[1], 1);
        setIntConstant(&st.groupSize[2], 1);
    }
    void TearDown() override {
        releaseCoreValues(&st);
        releaseCodeBuffer(&st);
    }
    // Runs the setup in the order it needs: types, then built-in names, then the text buffer, then
    // the declarations. State changes made after this call no longer affect the text. The returned
    // string is a copy, so it stays valid after TearDown releases the buffer.
    std::string declare(PrecisionChoice choice, int64_t type) {
        setupPrecision(&st, choice);
        nameBuiltins(&st);
        allocateCodeBuffer(&st);
        declareKernelLocals(&st, type);
        EXPECT_EQ(st.status, 0);
        return st.code;
    }
};

TEST_F(LocalsFixture, FloatKernelDeclaresInOrder) {
    std::string text = declare(PrecisionChoice{}, 0);
    const std::vector<std::string> expected = {
        "temp_0", "temp_1", "temp_2", "temp_3", "w", "loc_0", "loc_1", "loc_2", "tempInt", "tempInt2",
        "shiftX", "shiftY", "shiftZ", "iw", "stageInvocationID", "blockInvocationID", "sdataID",
        "combinedID", "inoutID", "inoutID_x", "inoutID_y", "angle"};
    EXPECT_EQ(declaredNames(text), expected);
    // A complex local is zeroed part by part, directly after its declaration.
    EXPECT_NE(text.find("float2 temp_0;\ntemp_0.x = 0.0f;\ntemp_0.y = 0.0f;\n"), std::string::npos);
    EXPECT_NE(text.find("float angle;\nangle = 0.0f;\n"), std::string::npos);
    EXPECT_STREQ(st.loc_0.name, "loc_0");
    EXPECT_STREQ(st.loc_0x.name, "loc_0.x");
    EXPECT_EQ(st.loc_0x.type, 112);
    EXPECT_EQ(st.tempCount, 4);
}

TEST_F(LocalsFixture, StridedKernelGuardsThreads) {
    // The lookup table replaces the computed angle: LUTId must appear and angle must be gone.
    st.useTwiddleLUT = 1;
    st.raderPresent = 1;
    st.maxCompositeRadix = 3;  // iw reuses loc_1
    std::string text = declare(PrecisionChoice{}, 1);
    EXPECT_NE(text.find("unsigned int disableThreads;\ndisableThreads = 1;\n"), std::string::npos);
    EXPECT_NE(text.find("unsigned int raderIDx2;\n"), std::string::npos);
    EXPECT_NE(text.find("unsigned int LUTId;\n"), std::string::npos);
    EXPECT_EQ(text.find(" angle;"), std::string::npos);
    // The leading space makes the search match a declaration of iw itself, not a longer name that
    // ends in iw.
    EXPECT_EQ(text.find(" iw;"), std::string::npos);
    EXPECT_STREQ(st.iw.name, "loc_1");
}

TEST_F(LocalsFixture, DoubleDoubleKernelHasScratchAndWideIndices) {
    st.wideIndexing = 1;
    setIntConstant(&st.transformLength, 8);  // the axis needs several kernels
    PrecisionChoice quad{};
    quad.precisionDoubleDouble = 1;
    std::string text = declare(quad, 1210);
    std::vector<std::string> names = declaredNames(text);
    const std::vector<std::string> head = {"temp_0", "temp_1", "temp_2", "temp_3", "w",
                                           "tempQuad", "tempQuad2", "tempQuad3", "tempIntQuad", "loc_0"};
    // Guards the range built below, which would run past the end if fewer names were declared.
    ASSERT_GE(names.size(), head.size());
    // The comparison stops after loc_0; what matters is that the double-double scratch values come
    // between w and the loc registers.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + head.size()), head);
    EXPECT_NE(text.find("struct pf_quad2 tempQuad;\n"), std::string::npos);
    EXPECT_NE(text.find("ulong stageInvocationID;\nstageInvocationID = 0;\n"), std::string::npos);
    EXPECT_NE(text.find("ulong inoutID2;\n"), std::string::npos);
    EXPECT_NE(text.find("unsigned int disableThreads;\ndisableThreads = 1;\n"), std::string::npos);
    EXPECT_STREQ(st.loc_0x.parts[1].name, "loc_0.x.y");
}

TEST_F(LocalsFixture, RaderTemporariesReuseLocRegisters) {
    st.raderMultiplicationMax = 17;
    st.raderRegisterCount = 8;
    std::string text = declare(PrecisionChoice{}, 0);
    ASSERT_EQ(st.x0Count, 4);
    // The temporaries take loc_1 and loc_2 first, leaving loc_0 alone. With three loc registers
    // that covers two of the four, so x0_2 and x0_3 need declarations of their own.
    EXPECT_STREQ(st.x0[0].name, "loc_1");
    EXPECT_STREQ(st.x0[1].name, "loc_2");
    EXPECT_STREQ(st.x0[2].name, "x0_2");
    EXPECT_STREQ(st.x0[3].name, "x0_3");
    // A reused register must not be declared a second time under its x0 name.
    EXPECT_EQ(text.find("x0_0"), std::string::npos);
    EXPECT_NE(text.find("float2 x0_3;\n"), std::string::npos);
}

}  // namespace
