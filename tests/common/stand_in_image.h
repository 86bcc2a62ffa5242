// A stand-in application for image tests: plans of a known shape whose
// kernels have deterministic made-up binaries, written into an image by the
// library's writer and loaded back entry by entry the way creation loads
// them. Free of test-framework calls, so the image fuzz target uses it too.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/fake_device.h"
#include "image/app_image.h"

using namespace spekt::internal;

namespace standin {

using Bytes = std::vector<uint8_t>;

// What the stand-in application builds: upload counts per axis of a 2-D
// transform, a Bluestein axis 0 (second chain), one Rader table.
struct Shape {
    uint64_t uploads0 = 2;
    uint64_t uploads1 = 1;
    bool bluestein0 = true;
    bool raderTable = true;
    bool extraKernel = false;
};

inline TransformConfig imageConfig() {
    TransformConfig c = minimalConfig();
    c.dimensionCount = 2;
    c.axisLength[0] = 1024;
    c.axisLength[1] = 16;
    return c;
}

// Deterministic stand-in binary of one kernel entry.
inline Bytes standInBinary(uint64_t index) {
    Bytes b(17 + 5 * index);
    for (size_t i = 0; i < b.size(); i++) b[i] = static_cast<uint8_t>(index * 31 + i * 7 + 1);
    return b;
}

// The Bluestein block is a sub-application's image: it starts with its size.
inline Bytes standInBluesteinBlock() {
    Bytes b(56, 0xB5);
    for (int i = 0; i < 8; i++) b[i] = 0;
    b[0] = 56;
    return b;
}

inline Bytes standInRaderTable() { return Bytes(24, 0x3C); }

inline DirectionPlan* newPlan(const Shape& s) {
    DirectionPlan* plan = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    plan->uploadCount[0] = s.uploads0;
    plan->uploadCount[1] = s.uploads1;
    plan->extraRealKernel = s.extraKernel;
    return plan;
}

inline void attachPlans(TransformApp* app, const Shape& s) {
    app->inversePlan = newPlan(s);
    app->forwardPlan = newPlan(s);
    app->usesBluestein[0] = s.bluestein0;
}

inline void giveStandIn(AxisUpload* upload, uint64_t, void* context) {
    Bytes b = standInBinary((*static_cast<uint64_t*>(context))++);
    upload->binary = malloc(b.size());
    memcpy(upload->binary, b.data(), b.size());
    upload->binaryBytes = b.size();
}

inline void* copyOf(const Bytes& b) {
    void* p = malloc(b.size());
    memcpy(p, b.data(), b.size());
    return p;
}

// The good image of `s` for configuration `c` on device `f`; empty when a
// step failed. *fingerprint (when given) receives what it was built for.
inline Bytes writeStandInImage(const Shape& s, TransformConfig c, const DeviceFacts& f,
                               uint64_t* fingerprint = nullptr) {
    c.saveImage = 1;
    ConfiguredApp a(c, f);
    if (a.result != kResultSuccess) return Bytes();
    attachPlans(&a.app, s);
    uint64_t next = 0;
    forEachImageKernelEntry(&a.app, giveStandIn, &next);
    if (s.bluestein0) {
        a.app.bluesteinHostData[0] = copyOf(standInBluesteinBlock());
        a.app.bluesteinHostBytes[0] = standInBluesteinBlock().size();
    }
    if (s.raderTable) {
        a.app.raderKernelCount = 1;
        a.app.raderKernelPrime[0] = 13;
        a.app.raderKernelBytes[0] = standInRaderTable().size();
        a.app.raderKernelData[0] = copyOf(standInRaderTable());
    }
    if (writeApplicationImage(&a.app) != kResultSuccess || a.app.bluesteinHostData[0] != nullptr) return Bytes();
    if (fingerprint != nullptr) *fingerprint = a.app.imageFingerprint;
    const uint8_t* image = static_cast<const uint8_t*>(a.app.imageData);
    return Bytes(image, image + a.app.imageBytes);
}

struct LoadOutcome {
    ResultCode result = kResultSuccess;
    bool contentMatches = true;   // every block read held the stand-in's bytes
    bool zeroFilledAfter = true;  // the record was zero-filled after the failure or teardown
};

struct ReadCheck {
    TransformApp* app;
    LoadOutcome* outcome;
    uint64_t index = 0;
};

inline void readAndCompare(AxisUpload* upload, uint64_t identity, void* context) {
    ReadCheck* r = static_cast<ReadCheck*>(context);
    if (r->outcome->result != kResultSuccess) return;
    const uint8_t* bytes = nullptr;
    uint64_t count = 0;
    r->outcome->result = readImageEntry(r->app, entryIdentity(identity, upload), &bytes, &count);
    if (r->outcome->result != kResultSuccess) return;
    if (Bytes(bytes, bytes + count) != standInBinary(r->index++)) r->outcome->contentMatches = false;
}

inline void readTables(TransformApp* app, const Shape& s, LoadOutcome* out) {
    if (out->result == kResultSuccess && s.bluestein0) {
        const uint8_t* block = nullptr;
        uint64_t count = 0;
        out->result = readImageBlock(app, &block, &count);
        if (out->result == kResultSuccess && Bytes(block, block + count) != standInBluesteinBlock())
            out->contentMatches = false;
    }
    if (out->result == kResultSuccess && s.raderTable) {
        const uint8_t* table = nullptr;
        app->raderKernelCount = 1;
        app->raderKernelBytes[0] = standInRaderTable().size();
        out->result = readImageAuxBlock(app, 0, app->raderKernelBytes[0], &table);
        if (out->result == kResultSuccess && Bytes(table, table + app->raderKernelBytes[0]) != standInRaderTable())
            out->contentMatches = false;
    }
}

// Loads `image` the way creation does: configuration (whole-image check),
// every kernel entry in order, the Bluestein block, the Rader table, then
// the completeness check. The bytes sit in an allocation of exactly their
// size, so a sanitizer sees any read past them. The first failure is the
// result.
inline LoadOutcome loadStandInImage(const Bytes& image, uint64_t imageSize, const Shape& s, TransformConfig c,
                                    const DeviceFacts& f) {
    LoadOutcome out;
    std::unique_ptr<uint8_t[]> exact(new uint8_t[image.size() > 0 ? image.size() : 1]);
    if (!image.empty()) memcpy(exact.get(), image.data(), image.size());
    c.loadImage = 1;
    c.imageData = exact.get();
    c.imageSize = imageSize;
    TransformApp app;
    memset(&app, 0, sizeof(app));
    out.result = applyConfigurationWithFacts(&app, c, &f);
    if (out.result != kResultSuccess) {
        out.zeroFilledAfter = isZeroFilled(&app, sizeof(app));
        return out;
    }
    attachPlans(&app, s);
    ReadCheck check{&app, &out};
    forEachImageKernelEntry(&app, readAndCompare, &check);
    readTables(&app, s, &out);
    if (out.result == kResultSuccess) out.result = finishImageLoading(&app);
    destroyTransformApp(&app);
    out.zeroFilledAfter = isZeroFilled(&app, sizeof(app));
    return out;
}

}  // namespace standin
