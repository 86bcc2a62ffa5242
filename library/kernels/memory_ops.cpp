// Single-statement memory accesses: buffer elements with their precision
// conversions, shared-memory loads, stores and zeroing.
#include <string>

#include "codegen/emitters.h"
#include "codegen/gen_core.h"
#include "core/kernel_gen_state.h"
#include "kernels/memory_access.h"

namespace spekt::internal {


namespace {

// Block layout of one kernel buffer: how many blocks, and elements of the
// compute type per block.
struct BlockLayout {
    int64_t count;
    int64_t bytes;
    const char* blocksName;
};

BlockLayout blockLayoutOf(const KernelGenState* st, const CodeValue* buffer) {
    if (buffer == &st->inputs) return {st->inputBlockCount, st->inputBlockBytes, "inputBlocks"};
    if (buffer == &st->outputs) return {st->outputBlockCount, st->outputBlockBytes, "outputBlocks"};
    if (buffer == &st->kernelObj) return {st->kernelBlockCount, st->kernelBlockBytes, "kernelBlocks"};
    return {1, 0, nullptr};
}

// The element text of `buffer` at `index`: "B[i]", or for a buffer given in
// several blocks "BBlocks[i / n].B[i % n]" with n elements per block.
std::string elementText(KernelGenState* st, const CodeValue* buffer, const CodeValue* index) {
    std::string indexText = isConstant(index) ? std::to_string(index->intValue) : index->name;
    BlockLayout blocks = blockLayoutOf(st, buffer);
    if (blocks.count <= 1 || blocks.blocksName == nullptr)
        return std::string(buffer->name) + "[" + indexText + "]";
    int64_t elementBytes = st->complexSize;
    if (isReal(buffer)) elementBytes /= 2;
    if (elementBytes <= 0 || blocks.bytes <= 0) {
        setStatus(st, kGenUnsupported);
        return std::string();
    }
    std::string perBlock = std::to_string(blocks.bytes / elementBytes);
    return std::string(blocks.blocksName) + "[" + indexText + " / " + perBlock + "]." +
           buffer->name + "[" + indexText + " % " + perBlock + "]";
}

// A named value of the buffer's element precision standing for one element,
// so that the core writes it as an operand (with the precision conversion)
// or decides the conversion of a value stored into it. Kind 2: named, and
// without parts.
struct ElementValue {
    std::string text;
    CodeValue value{};
    ElementValue(const KernelGenState*, const CodeValue* buffer, std::string t) : text(std::move(t)) {
        value.type = buffer->type;
        value.name = &text[0];
        value.nameCapacity = static_cast<int32_t>(text.size() + 1);
    }
};

bool validIndex(KernelGenState* st, const CodeValue* index) {
    if (index->type == 0 || !isInteger(index)) {
        setStatus(st, kGenUnsupported);
        return false;
    }
    return true;
}

std::string indexText(const CodeValue* index, int64_t offset) {
    if (isConstant(index)) return std::to_string(index->intValue + offset);
    if (offset == 0) return index->name;
    return std::string(index->name) + " + " + std::to_string(offset);
}

// With items in rows (affineRowWidth) a complex element moves part by part
// through the buffer seen as reals: two scalar accesses at stride two, which
// the compiler packs across items, where a vector element blocks it.
bool movesByParts(KernelGenState* st, const CodeValue* buffer, const CodeValue* value) {
    bool affine = st->affineRowWidth > 0 || st->affineStrided > 0;
    if (!affine || !isComplex(buffer) || !isComplex(value) || !hasParts(value)) return false;
    if (typeKind(value->type) != kKindVariable || value->name == nullptr) return false;
    if (isDoubleDouble(value) || packedAccessOf(buffer->type) != nullptr) return false;
    if (blockLayoutOf(st, buffer).count > 1) return false;
    int32_t memory = typePrecision(buffer->type);
    return memory == kPrecisionFloat || memory == kPrecisionDouble;
}

// "((__global float*)inputs)[2 * (inoutID) + part]"; single memory and double
// compute meet in ordinary conversions of the parts, which round to nearest.
std::string partText(KernelGenState* st, const CodeValue* buffer, const CodeValue* index, int part) {
    const char* real = lookupTypeName(st, makeTypeCode(0, typePrecision(buffer->type), kShapeReal))->name;
    std::string at = isConstant(index) ? std::to_string(2 * index->intValue + part)
                                       : "2 * (" + std::string(index->name) + ")" + (part ? " + 1" : "");
    return "((__global " + std::string(real) + "*)" + buffer->name + ")[" + at + "]";
}

}  // namespace

// Packed memory (half) is addressed by element index through the buffer as a
// whole; a buffer split into blocks has no such pointer.
const PackedAccess* packedAccess(KernelGenState* st, const CodeValue* buffer) {
    const PackedAccess* packed = packedAccessOf(buffer->type);
    if (packed != nullptr && blockLayoutOf(st, buffer).count > 1) setStatus(st, kGenUnsupported);
    return packed;
}

void emitGlobalLoad(KernelGenState* st, CodeValue* r, const CodeValue* buffer,
                    const CodeValue* index) {
    if (st->status != 0 || !validIndex(st, index)) return;
    if (const PackedAccess* packed = packedAccess(st, buffer)) {
        appendFormatted(st, "%s = %s(%s, %s);\n", r->name, packed->load, indexText(index, 0).c_str(),
                        buffer->name);
        return;
    }
    if (movesByParts(st, buffer, r)) {
        for (int part = 0; part < 2; part++)
            appendFormatted(st, "%s = %s;\n", r->parts[part].name, partText(st, buffer, index, part).c_str());
        return;
    }
    ElementValue element(st, buffer, elementText(st, buffer, index));
    if (st->status != 0) return;
    appendFormatted(st, "%s = ", r->name);
    appendOperand(st, r, &element.value);
    appendFormatted(st, ";\n");
}

void emitGlobalStore(KernelGenState* st, const CodeValue* buffer, const CodeValue* index,
                     const CodeValue* value) {
    if (st->status != 0 || !validIndex(st, index)) return;
    if (const PackedAccess* packed = packedAccess(st, buffer)) {
        appendFormatted(st, "%s(%s, %s, %s);\n", packed->store, value->name, indexText(index, 0).c_str(),
                        buffer->name);
        return;
    }
    if (movesByParts(st, buffer, value)) {
        for (int part = 0; part < 2; part++)
            appendFormatted(st, "%s = %s;\n", partText(st, buffer, index, part).c_str(), value->parts[part].name);
        return;
    }
    ElementValue element(st, buffer, elementText(st, buffer, index));
    if (st->status != 0) return;
    appendFormatted(st, "%s = ", element.text.c_str());
    appendOperand(st, &element.value, value);
    appendFormatted(st, ";\n");
}

namespace {

// The split planes of the shared copy in use: part 0 real, 1 imaginary.
int64_t planeOffset(const KernelGenState* st, int part) { return st->sharedCopy + part * st->sharedImagOffset; }

}  // namespace

void emitSharedStore(KernelGenState* st, const CodeValue* index, const CodeValue* value) {
    if (st->status != 0 || !validIndex(st, index)) return;
    if (!st->splitSharedComplex) {
        appendFormatted(st, "sdata[%s] = %s;\n", indexText(index, 0).c_str(), value->name);
        return;
    }
    for (int part = 0; part < 2; part++)
        appendFormatted(st, "sdata[%s] = %s;\n", indexText(index, planeOffset(st, part)).c_str(),
                        value->parts[part].name);
}

void emitSharedLoad(KernelGenState* st, CodeValue* r, const CodeValue* index) {
    if (st->status != 0 || !validIndex(st, index)) return;
    if (!st->splitSharedComplex) {
        appendFormatted(st, "%s = sdata[%s];\n", r->name, indexText(index, 0).c_str());
        return;
    }
    for (int part = 0; part < 2; part++)
        appendFormatted(st, "%s = sdata[%s];\n", r->parts[part].name,
                        indexText(index, planeOffset(st, part)).c_str());
}

void emitSharedStorePart(KernelGenState* st, const CodeValue* index, int part, const CodeValue* value) {
    if (st->status != 0 || !validIndex(st, index)) return;
    if (st->splitSharedComplex) {
        appendFormatted(st, "sdata[%s] = %s;\n", indexText(index, planeOffset(st, part)).c_str(), value->name);
        return;
    }
    appendFormatted(st, "sdata[%s].%s = %s;\n", indexText(index, 0).c_str(), part == 0 ? "x" : "y", value->name);
}

void emitSharedLoadPart(KernelGenState* st, CodeValue* r, const CodeValue* index, int part) {
    if (st->status != 0 || !validIndex(st, index)) return;
    if (st->splitSharedComplex) {
        appendFormatted(st, "%s = sdata[%s];\n", r->name, indexText(index, planeOffset(st, part)).c_str());
        return;
    }
    appendFormatted(st, "%s = sdata[%s].%s;\n", r->name, indexText(index, 0).c_str(), part == 0 ? "x" : "y");
}

namespace {

// A compute-type value standing for sdata[index], so that global accesses
// can move data between a buffer and shared memory in one statement.
struct SharedElement {
    std::string text;
    CodeValue value{};
    SharedElement(const KernelGenState* st, const CodeValue* index)
        : text(std::string("sdata[") + indexText(index, 0) + "]") {
        value.type = st->complexType + 200;
        value.name = &text[0];
        value.nameCapacity = static_cast<int32_t>(text.size() + 1);
    }
};

}  // namespace

void emitGlobalToShared(KernelGenState* st, const CodeValue* sharedIndex, const CodeValue* buffer,
                        const CodeValue* index) {
    if (st->status != 0 || !validIndex(st, sharedIndex)) return;
    if (st->splitSharedComplex) {
        emitGlobalLoad(st, &st->loc_0, buffer, index);
        emitSharedStore(st, sharedIndex, &st->loc_0);
        return;
    }
    SharedElement element(st, sharedIndex);
    emitGlobalLoad(st, &element.value, buffer, index);
}

void emitSharedToGlobal(KernelGenState* st, const CodeValue* buffer, const CodeValue* index,
                        const CodeValue* sharedIndex) {
    if (st->status != 0 || !validIndex(st, sharedIndex)) return;
    if (st->splitSharedComplex) {
        emitSharedLoad(st, &st->loc_0, sharedIndex);
        emitGlobalStore(st, buffer, index, &st->loc_0);
        return;
    }
    SharedElement element(st, sharedIndex);
    emitGlobalStore(st, buffer, index, &element.value);
}

void emitSharedZero(KernelGenState* st, const CodeValue* index) {
    if (st->status != 0 || !validIndex(st, index)) return;
    bool doubleDouble = typePrecision(st->complexType) == kPrecisionDoubleDouble;
    if (st->splitSharedComplex) {
        // The real plane at the index, the imaginary one sharedImagOffset behind;
        // double-double planes hold (high, low) pairs.
        for (int64_t plane = 0; plane < 2; plane++) {
            std::string at = indexText(index, planeOffset(st, (int)plane));
            if (doubleDouble) appendFormatted(st, "sdata[%s].x = 0;\nsdata[%s].y = 0;\n", at.c_str(), at.c_str());
            else appendFormatted(st, "sdata[%s] = 0;\n", at.c_str());
        }
        return;
    }
    std::string at = indexText(index, 0);
    if (doubleDouble) {
        appendFormatted(st, "sdata[%s].x.x = 0;\nsdata[%s].x.y = 0;\n", at.c_str(), at.c_str());
        appendFormatted(st, "sdata[%s].y.x = 0;\nsdata[%s].y.y = 0;\n", at.c_str(), at.c_str());
        return;
    }
    appendFormatted(st, "sdata[%s].x = 0;\nsdata[%s].y = 0;\n", at.c_str(), at.c_str());
}

void emitSharedClear(KernelGenState* st) {
    if (st->status != 0) return;
    int64_t total = st->sharedElements;
    int64_t threads = st->groupSize[0].intValue * st->groupSize[1].intValue;
    if (total <= 0 || threads <= 0) return;
    CodeValue offset{};
    for (int64_t i = 0; i * threads < total; i++) {
        setIntConstant(&offset, i * threads);
        emitAdd(st, &st->combinedID, &st->localId[0], &offset);
        if (st->groupSize[1].intValue > 1) {
            CodeValue row{};
            setIntConstant(&row, st->groupSize[0].intValue);
            emitMul(st, &st->tempInt, &row, &st->localId[1], nullptr);
            emitAdd(st, &st->combinedID, &st->combinedID, &st->tempInt);
        }
        bool partial = (i + 1) * threads > total;
        if (partial) {
            CodeValue limit{};
            setIntConstant(&limit, total);
            emitIfLess(st, &st->combinedID, &limit);
        }
        emitSharedZero(st, &st->combinedID);
        if (partial) emitEnd(st);
    }
}

}  // namespace spekt::internal
