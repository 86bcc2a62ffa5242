// A generator record set up like a real kernel's (precision, type names,
// built-ins, code buffer) with helpers to make values, for emitter tests.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "codegen/emitters.h"
#include "codegen/gen_core.h"
#include "core/kernel_gen_state.h"

using namespace spekt::internal;

enum class Precision { Half, Float, Double, DoubleDouble };

struct GenHarness {
    KernelGenState st{};
    std::deque<CodeValue> values;  // stable addresses; released with the harness

    explicit GenHarness(Precision p = Precision::Float, bool wideIndexing = false,
                        int64_t codeCapacity = 1 << 20, int64_t tempCapacity = 0) {
        PrecisionChoice choice{};
        choice.precisionHalf = p == Precision::Half;
        choice.precisionDouble = p == Precision::Double;
        choice.precisionDoubleDouble = p == Precision::DoubleDouble;
        st.wideIndexing = wideIndexing;
        st.codeCapacity = codeCapacity;
        st.tempCapacity = tempCapacity;
        setIntConstant(&st.groupSize[0], 64);
        setIntConstant(&st.groupSize[1], 1);
        setIntConstant(&st.groupSize[2], 1);
        setupPrecision(&st, choice);
        nameBuiltins(&st);
        allocateCodeBuffer(&st);
    }
    ~GenHarness() {
        for (CodeValue& v : values) releaseValue(&v);
        releaseCoreValues(&st);
        releaseCodeBuffer(&st);
    }
    GenHarness(const GenHarness&) = delete;
    GenHarness& operator=(const GenHarness&) = delete;

    // A named variable (not declared) of a kind-0 type code + 100.
    CodeValue* var(int32_t type, const char* name) {
        values.emplace_back();
        CodeValue* v = &values.back();
        v->type = type;
        allocateValue(&st, v);
        setValueName(&st, v, name);
        return v;
    }
    CodeValue* intConst(int64_t n, int32_t type = 31) {
        values.emplace_back();
        setIntConstant(&values.back(), n, type);
        return &values.back();
    }
    CodeValue* realConst(long double x, int32_t type) {
        values.emplace_back();
        setRealConstant(&st, &values.back(), type, x);
        return &values.back();
    }
    CodeValue* complexConst(long double x, long double y, int32_t type) {
        values.emplace_back();
        setComplexConstant(&st, &values.back(), type, x, y);
        return &values.back();
    }
    // A value of a code with its buffers but no name yet (to declare, or an
    // empty constant result).
    CodeValue* blank(int32_t type) {
        values.emplace_back();
        CodeValue* v = &values.back();
        v->type = type;
        allocateValue(&st, v);
        return v;
    }

    std::string text() const { return st.code != nullptr ? std::string(st.code) : std::string(); }
    void clearText() {
        st.codeLength = 0;
        if (st.code != nullptr) st.code[0] = 0;
    }
};
