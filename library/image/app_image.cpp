/*
 * Packs the kernel binaries and tables of an application into one checksummed block and hands them
 * back out in the same order. Writing walks the kernel entries twice, once to add up sizes and
 * once to copy into a single allocation. Loading begins with openImageForLoading, which leaves
 * bounds and counters in the TransformApp; entry and Bluestein reads then advance one shared
 * position, while Rader tables are addressed by offset. finishImageLoading compares where reading
 * stopped with what the header announced. The application's imageFingerprint must be set before
 * writing or opening.
 */
#include "image/app_image.h"

#include <cstdlib>
#include <cstring>

namespace spekt::internal {


namespace {

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
// Writing and the final size check both cap the Rader table count with this value; different caps
// would make them disagree on the size of the Rader region.
constexpr uint64_t kMaxRaderTables = SPEKT_RADER_SPECTRUM_CACHE_ENTRIES;

// FNV-1a: every step is a bijection of the state for a given byte, so any
// change of a single byte always changes the result.
struct Hash {
    uint64_t state = kFnvOffset;
    void bytes(const void* data, uint64_t count) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (uint64_t i = 0; i < count; i++) state = (state ^ p[i]) * kFnvPrime;
    }
    // Feeds the lowest byte first whatever the host's byte order, so a word hashes like the eight
    // bytes storeWord produces for it.
    void word(uint64_t value) {
        for (int i = 0; i < 8; i++) state = (state ^ ((value >> (8 * i)) & 0xff)) * kFnvPrime;
    }
    // The length goes in first so neighbouring texts cannot blend: "ab" then "c" hashes
    // differently from "a" then "bc". strnlen stops at the field size even if no terminator is
    // present.
    void text(const char* s) {
        uint64_t n = strnlen(s, kDeviceTextBytes);
        word(n);
        bytes(s, n);
    }
};

// Assembles the value byte by byte because binaries have arbitrary lengths, so a later entry may
// start at an address unfit for a direct 64-bit read.
uint64_t loadWord(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

void storeWord(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

const uint8_t* loadedImage(const TransformApp* app) {
    return static_cast<const uint8_t*>(app->configuration.imageData);
}

// Kernel entries and Bluestein blocks end where the Rader tables start.
uint64_t entryRegionEnd(const TransformApp* app) {
    return app->imageAuxOffset != 0 ? app->imageAuxOffset : app->imageBytes;
}

// The choice and order of values are part of the image format: adding, dropping or moving one
// changes the fingerprint, and images written before are then refused.
void hashConfiguration(Hash& h, const TransformApp* app) {
    const TransformConfig& c = app->configuration;
    const uint64_t scalars[] = {
        c.dimensionCount, c.precisionDouble, c.precisionDoubleDouble, c.precisionDoubleDoubleCompute,
        c.precisionHalf, c.precisionHalfMemoryOnly, c.precisionDoubleCompute, c.separateInputBuffer,
        c.separateOutputBuffer, c.bufferOffset, c.tempBufferOffset, c.inputBufferOffset, c.outputBufferOffset,
        c.kernelBufferOffset, c.offsetsAtDispatch, c.coalescingBytes, c.targetGroupThreads, c.sharedBankCount,
        c.inverseToInputBuffer, c.batchCount, c.wideIndexing, static_cast<uint64_t>(int64_t(c.stridedGroupDivisor)),
        c.realToComplex, c.cosineTransformType, c.sineTransformType, c.noTwoForOnePacking, c.noEvenLengthSplit,
        c.normalizeInverse, c.reorderUploads, static_cast<uint64_t>(c.twiddleTableMode),
        static_cast<uint64_t>(c.twiddleTable4Step), c.forwardOnly, c.inverseOnly, c.twoKernelThreshold,
        c.threeKernelThreshold, c.noContiguousAxis, c.paddingMaxPrime, c.forcedPaddedLength, c.callerPaddingRows,
        c.firstRaderPrime, c.raderMultiplyBound, c.raderFftLowerBound, c.raderUpperBound, c.zeroPadMode,
        c.convolution, c.convolutionConjugate, c.normalizeConvolution, c.componentCount, c.convolutionComponents,
        c.kernelSymmetric, c.kernelCount, c.kernelAppFlag, c.registerMultiplierLimit, c.multiplierForNonPow2,
        c.multiplierLimitMultiUpload, c.maxWorkGroupSize, c.localMemorySize, c.waveSize, c.halveFullGroups,
        c.raderForcesTables, c.vendorId, app->firstAxis, app->lastAxis,
        static_cast<uint64_t>(c.sequencePerItemDirect), static_cast<uint64_t>(c.affineSharedLayout),
        static_cast<uint64_t>(c.laneVectorWidth), c.groupPrivateBytes, static_cast<uint64_t>(c.sequenceInLanes),
        static_cast<uint64_t>(c.sequencesAcrossLanes),
        static_cast<uint64_t>(c.splitSequenceLanes),
        static_cast<uint64_t>(c.splitFirstLanes), static_cast<uint64_t>(c.splitFirstGroupSequences),
    };
    for (uint64_t v : scalars) h.word(v);
    // All four axes are hashed regardless of dimensionCount, so values left in unused axes count
    // too.
    for (int k = 0; k < 4; k++) {
        const uint64_t perAxis[] = {c.axisLength[k], c.bufferStride[k], c.inputBufferStride[k],
                                    c.outputBufferStride[k], c.omitAxis[k], c.transformsPerGroup[k],
                                    c.zeroPadAxis[k], c.zeroPadStart[k], c.zeroPadEnd[k]};
        for (uint64_t v : perAxis) h.word(v);
    }
    for (int k = 0; k < 3; k++) h.word(c.maxWorkItemSizes[k]);
    // Hashes the contents of the caller's tables, since their addresses say nothing about the
    // plan. The row count itself already went in with the scalars.
    if (c.callerPaddingRows != 0 && c.paddingThresholds != nullptr && c.paddedLengths != nullptr) {
        h.bytes(c.paddingThresholds, c.callerPaddingRows * sizeof(uint64_t));
        h.bytes(c.paddedLengths, c.callerPaddingRows * sizeof(uint64_t));
    }
}

struct SizeTally {
    uint64_t bytes = 0;
    uint64_t entries = 0;
    // Set when an upload has no binary or an empty one. An empty one must not be written, because
    // entryBytesAt uses 0 to signal failure.
    bool missingBinary = false;
};

void tallyEntry(AxisUpload* upload, uint64_t, void* context) {
    SizeTally* t = static_cast<SizeTally*>(context);
    t->bytes += kImageEntryHeaderBytes + upload->binaryBytes;
    t->entries++;
    if (upload->binary == nullptr || upload->binaryBytes == 0) t->missingBinary = true;
}

// Cursor of the second walk. It has no bounds check and relies on tallyEntry having seen the same
// uploads with the same binaryBytes.
struct Writer {
    uint8_t* image;
    uint64_t position;
};

// A 100-byte binary at position 40 puts its identity at 40, its length at 48 and its bytes at 56,
// and moves the position to 156.
void writeEntry(AxisUpload* upload, uint64_t identity, void* context) {
    Writer* w = static_cast<Writer*>(context);
    storeWord(w->image + w->position, entryIdentity(identity, upload));
    storeWord(w->image + w->position + 8, upload->binaryBytes);
    memcpy(w->image + w->position + kImageEntryHeaderBytes, upload->binary, upload->binaryBytes);
    w->position += kImageEntryHeaderBytes + upload->binaryBytes;
}

void visitPlan(TransformApp* app, DirectionPlan* plan, int inverse, ImageEntryVisit visit, void* context) {
    if (plan == nullptr) return;
    for (uint64_t a = 0; a < app->configuration.dimensionCount && a < 4; a++) {
        // Clamped to the four slots an axis has, so a larger count cannot index past the array.
        uint64_t count = plan->uploadCount[a] < 4 ? plan->uploadCount[a] : 4;
        for (uint64_t u = 0; u < count; u++)
            visit(&plan->uploads[a][u], imageEntryIdentity(inverse, a, u, ImageEntryKind::FirstChain), context);
        // Upload 0 of the second chain gets no entry. A Bluestein axis with three uploads
        // therefore yields 3 + 2 = 5 entries, one with a single upload just 1.
        if (app->usesBluestein[a] && count > 1)
            for (uint64_t u = 1; u < count; u++)
                visit(&plan->secondUploads[a][u], imageEntryIdentity(inverse, a, u, ImageEntryKind::SecondChain),
                      context);
        if (a == 0 && plan->extraRealKernel)
            visit(&plan->extraUpload, imageEntryIdentity(inverse, 0, 0, ImageEntryKind::ExtraReal), context);
    }
}

void countEntry(AxisUpload*, uint64_t, void* context) { ++*static_cast<uint64_t*>(context); }

// Byte count of the entry at `position`, or 0 when its header or its binary
// would reach past `end` (an entry always holds at least one byte).
uint64_t entryBytesAt(const uint8_t* image, uint64_t position, uint64_t end) {
    // Testing position against end first keeps the unsigned difference from wrapping.
    if (position > end || end - position < kImageEntryHeaderBytes) return 0;
    uint64_t n = loadWord(image + position + 8);
    // Compares with the space left instead of adding n to the position, as a huge n would overflow
    // the sum. With position 40 and end 100, 44 bytes fit and 45 do not.
    if (n > end - position - kImageEntryHeaderBytes) return 0;
    return n;
}

// The header promises `entries` kernel entries: walk them so a truncated or
// corrupt structure is refused before any entry is used.
bool entriesFit(const uint8_t* image, uint64_t start, uint64_t end, uint64_t entries) {
    uint64_t position = start;
    // The count comes from the image, but each accepted entry uses at least 17 bytes, so a false
    // count ends at the region's end.
    for (uint64_t i = 0; i < entries; i++) {
        uint64_t n = entryBytesAt(image, position, end);
        if (n == 0) return false;
        position += kImageEntryHeaderBytes + n;
    }
    // Bytes left over before the end are accepted here, because the Bluestein blocks occupy them.
    return true;
}

// The caller's imageSize is the only trustworthy length: configuration
// refuses a zero one, and nothing here reads past it.
ResultCode checkHeader(TransformApp* app, const uint8_t* image) {
    uint64_t held = app->configuration.imageSize;
    // Must precede every loadWord, which would otherwise read header words beyond a short buffer.
    if (held < kImageHeaderBytes) return kResultImageInvalid;
    uint64_t bytes = loadWord(image + kImageSizeWord);
    if (bytes != held) return kResultImageInvalid;
    uint64_t aux = loadWord(image + kImageAuxWord);
    if (aux != 0 && (aux < kImageHeaderBytes || aux > bytes)) return kResultImageInvalid;
    app->imageBytes = bytes;
    app->imageAuxOffset = aux;
    return kResultSuccess;
}

// Needs imageBytes and imageAuxOffset from checkHeader as its bounds. The cheap marker test comes
// before the checksum, which reads the whole block.
ResultCode checkIntegrity(TransformApp* app, const uint8_t* image) {
    uint64_t marker = loadWord(image + kImageMarkerWord);
    uint64_t checksum = loadWord(image + kImageChecksumWord);
    uint64_t fingerprint = loadWord(image + kImageFingerprintWord);
    if ((marker >> 32) != kImageMagic) return kResultImageInvalid;
    if (imageChecksum(image, app->imageBytes) != checksum) return kResultImageInvalid;
    if (fingerprint != app->imageFingerprint) return kResultImageInvalid;
    uint64_t entries = marker & 0xffffffffull;
    if (!entriesFit(image, kImageHeaderBytes, entryRegionEnd(app), entries)) return kResultImageInvalid;
    app->imageEntriesExpected = entries;
    app->imageMarked = 1;
    return kResultSuccess;
}

// Only an image that passed openImageForLoading is read from.
bool readable(const TransformApp* app) {
    return app->configuration.loadImage && loadedImage(app) != nullptr && app->imageMarked;
}

}  // namespace

// Leaves out the checksum word, which cannot cover itself. The other header words must already be
// stored, and bytes below the header size would wrap the subtraction.
uint64_t imageChecksum(const uint8_t* image, uint64_t bytes) {
    Hash h;
    h.word(loadWord(image + kImageSizeWord));
    h.word(loadWord(image + kImageMarkerWord));
    h.word(loadWord(image + kImageAuxWord));
    h.word(loadWord(image + kImageFingerprintWord));
    h.bytes(image + kImageHeaderBytes, bytes - kImageHeaderBytes);
    return h.state;
}

uint64_t imageFingerprint(const TransformApp* app, const DeviceFacts* facts) {
    Hash h;
    hashConfiguration(h, app);
    h.text(facts->deviceName);
    h.text(facts->driverVersion);
    h.text(facts->platformName);
    return h.state;
}

uint32_t kernelTextHash(const char* text) {
    Hash h;
    if (text != nullptr) h.bytes(text, strlen(text));
    return static_cast<uint32_t>(h.state ^ (h.state >> 32));
}

// Inverse plan, axis 1, upload 2, SecondChain gives 0x01020101. The upper 32 bits stay zero for
// the text hash that entryIdentity adds.
uint64_t imageEntryIdentity(int inverse, uint64_t axis, uint64_t upload, ImageEntryKind kind) {
    return uint64_t(inverse != 0) | (axis & 0xff) << 8 | (upload & 0xff) << 16 | uint64_t(kind) << 24;
}

void forEachImageKernelEntry(TransformApp* app, ImageEntryVisit visit, void* context) {
    const TransformConfig& c = app->configuration;
    if (!c.forwardOnly) visitPlan(app, app->inversePlan, 1, visit, context);
    if (!c.inverseOnly) visitPlan(app, app->forwardPlan, 0, visit, context);
}

uint64_t countImageKernelEntries(TransformApp* app) {
    uint64_t count = 0;
    forEachImageKernelEntry(app, countEntry, &count);
    return count;
}

ResultCode writeApplicationImage(TransformApp* app) {
    SizeTally tally;
    tally.bytes = kImageHeaderBytes;
    forEachImageKernelEntry(app, tallyEntry, &tally);
    if (tally.missingBinary) return kResultImageInvalid;
    for (int a = 0; a < 4; a++)
        if (app->usesBluestein[a]) tally.bytes += app->bluesteinHostBytes[a];
    uint64_t raderTables = app->raderKernelCount < kMaxRaderTables ? app->raderKernelCount : kMaxRaderTables;
    uint64_t aux = 0;
    if (raderTables > 0) {
        // Taken before the Rader bytes are added, so it marks their start: header 40, one 100-byte
        // binary (116 with its header) and 200 Bluestein bytes give 356.
        aux = tally.bytes;
        for (uint64_t k = 0; k < raderTables; k++) tally.bytes += app->raderKernelBytes[k];
    }
    // Nothing in the application has changed up to here, so a failed allocation leaves the
    // Bluestein data intact. On success the block passes to app->imageData and is to be released
    // with free.
    uint8_t* image = static_cast<uint8_t*>(calloc(tally.bytes, 1));
    if (image == nullptr) return kResultAllocationFailed;

    Writer w{image, kImageHeaderBytes};
    forEachImageKernelEntry(app, writeEntry, &w);
    for (int a = 0; a < 4; a++) {
        if (!app->usesBluestein[a] || app->bluesteinHostBytes[a] == 0) continue;
        memcpy(image + w.position, app->bluesteinHostData[a], app->bluesteinHostBytes[a]);
        w.position += app->bluesteinHostBytes[a];
    }
    for (uint64_t k = 0; k < raderTables; k++) {
        memcpy(image + w.position, app->raderKernelData[k], app->raderKernelBytes[k]);
        w.position += app->raderKernelBytes[k];
    }
    storeWord(image + kImageSizeWord, tally.bytes);
    storeWord(image + kImageMarkerWord, (uint64_t(kImageMagic) << 32) | tally.entries);
    storeWord(image + kImageAuxWord, aux);
    storeWord(image + kImageFingerprintWord, app->imageFingerprint);
    // Stored last because it covers the four header words written just above.
    storeWord(image + kImageChecksumWord, imageChecksum(image, tally.bytes));

    app->imageData = image;
    app->imageBytes = tally.bytes;
    app->imageAuxOffset = aux;
    for (int a = 0; a < 4; a++) {
        free(app->bluesteinHostData[a]);
        app->bluesteinHostData[a] = nullptr;
    }
    return kResultSuccess;
}

ResultCode openImageForLoading(TransformApp* app) {
    const uint8_t* image = loadedImage(app);
    if (image == nullptr) return kResultNoImageData;
    // checkHeader goes first: the integrity checks read as far as the imageBytes it records.
    ResultCode r = checkHeader(app, image);
    if (r == kResultSuccess) r = checkIntegrity(app, image);
    if (r != kResultSuccess) return r;
    app->imageReadPosition = kImageHeaderBytes;
    app->imageEntriesRead = 0;
    return kResultSuccess;
}

ResultCode readImageEntry(TransformApp* app, uint64_t identity, const uint8_t** bytes, uint64_t* count) {
    if (!readable(app) || app->imageEntriesRead >= app->imageEntriesExpected) return kResultImageInvalid;
    const uint8_t* image = loadedImage(app);
    uint64_t position = app->imageReadPosition;
    uint64_t n = entryBytesAt(image, position, entryRegionEnd(app));
    // The whole word must match, so callers pass the result of entryIdentity, including the text
    // hash, not just the place. A refusal leaves position, counter and outputs untouched.
    if (n == 0 || loadWord(image + position) != identity) return kResultImageInvalid;
    *bytes = image + position + kImageEntryHeaderBytes;
    *count = n;
    app->imageReadPosition = position + kImageEntryHeaderBytes + n;
    app->imageEntriesRead++;
    return kResultSuccess;
}

ResultCode readImageBlock(TransformApp* app, const uint8_t** bytes, uint64_t* count) {
    // Bluestein blocks follow the last kernel entry.
    if (!readable(app) || app->imageEntriesRead != app->imageEntriesExpected) return kResultImageInvalid;
    const uint8_t* image = loadedImage(app);
    uint64_t position = app->imageReadPosition;
    uint64_t end = entryRegionEnd(app);
    // A block is itself an image, so at least a full header must remain before its size word is
    // read.
    if (position > end || end - position < kImageHeaderBytes) return kResultImageInvalid;
    uint64_t n = loadWord(image + position);
    if (n < kImageHeaderBytes || n > end - position) return kResultImageInvalid;
    *bytes = image + position;
    *count = n;
    app->imageReadPosition = position + n;
    return kResultSuccess;
}

ResultCode readImageAuxBlock(TransformApp* app, uint64_t offset, uint64_t count, const uint8_t** bytes) {
    const uint8_t* image = loadedImage(app);
    if (!readable(app) || app->imageAuxOffset == 0) return kResultImageInvalid;
    uint64_t available = app->imageBytes - app->imageAuxOffset;
    // Checking offset first keeps available - offset from wrapping. Unlike the other readers, this
    // one does not move the read position.
    if (count == 0 || offset > available || count > available - offset) return kResultImageInvalid;
    *bytes = image + app->imageAuxOffset + offset;
    return kResultSuccess;
}

ResultCode finishImageLoading(TransformApp* app) {
    if (!app->configuration.loadImage) return kResultSuccess;
    if (!readable(app) || app->imageReadPosition != entryRegionEnd(app)) return kResultImageInvalid;
    if (app->imageEntriesRead != app->imageEntriesExpected) return kResultImageInvalid;
    uint64_t raderTables = app->raderKernelCount < kMaxRaderTables ? app->raderKernelCount : kMaxRaderTables;
    uint64_t raderBytes = 0;
    for (uint64_t k = 0; k < raderTables; k++) raderBytes += app->raderKernelBytes[k];
    uint64_t auxBytes = app->imageAuxOffset != 0 ? app->imageBytes - app->imageAuxOffset : 0;
    // Rader reads leave no trace in the position, so this region is verified by size: the tables'
    // byte counts must add up to exactly what follows imageAuxOffset, or to 0 without one.
    if (raderBytes != auxBytes) return kResultImageInvalid;
    return kResultSuccess;
}

}  // namespace spekt::internal
