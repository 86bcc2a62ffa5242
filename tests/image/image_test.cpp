// The application image: a good image built from stand-in binaries through
// the writer loads entry by entry; every kind of damage is refused with
// kResultImageInvalid before a byte of it is handed out, without reading
// outside the block (the damaged images live in exactly-sized allocations,
// so the sanitizer build catches any stray read).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/stand_in_image.h"

using namespace spekt::internal;

namespace {

using namespace standin;

// Builds the good image of `s` for configuration `c` on device `f`.
Bytes writeImage(const Shape& s, TransformConfig c = imageConfig(), DeviceFacts f = fakeFacts(kFakeVendorId)) {
    Bytes image = writeStandInImage(s, c, f);
    EXPECT_FALSE(image.empty());
    return image;
}

// Loads `image` as creation does (stand_in_image.h); returns the first
// failure. Any failure leaves the record zero-filled.
ResultCode loadImage(const Bytes& image, uint64_t imageSize, const Shape& s, TransformConfig c = imageConfig(),
                     DeviceFacts f = fakeFacts(kFakeVendorId), bool compareContent = true) {
    LoadOutcome out = loadStandInImage(image, imageSize, s, c, f);
    if (compareContent) {
        EXPECT_TRUE(out.contentMatches);
    }
    EXPECT_TRUE(out.zeroFilledAfter);
    return out.result;
}

uint64_t wordAt(const Bytes& b, size_t offset) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--) v = (v << 8) | b[offset + i];
    return v;
}

void setWord(Bytes& b, size_t offset, uint64_t v) {
    for (int i = 0; i < 8; i++) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes withoutMarker(Bytes b) {
    setWord(b, kImageMarkerWord, 0);
    setWord(b, kImageChecksumWord, 0);
    setWord(b, kImageFingerprintWord, 0);
    return b;
}

// Entry `index` starts here (identity word, byte count, binary).
size_t entryAt(const Bytes& b, uint64_t index) {
    size_t at = kImageHeaderBytes;
    for (uint64_t i = 0; i < index; i++) at += kImageEntryHeaderBytes + wordAt(b, at + 8);
    return at;
}

// Entries `first` and `first + 1` trade places, the checksum made to fit:
// what an attacker who knows the format can do.
Bytes withEntriesSwapped(const Bytes& good, uint64_t first) {
    size_t a = entryAt(good, first), b = entryAt(good, first + 1), end = entryAt(good, first + 2);
    Bytes out = good;
    std::rotate(out.begin() + a, out.begin() + b, out.begin() + end);
    setWord(out, kImageChecksumWord, imageChecksum(out.data(), out.size()));
    return out;
}

TEST(ApplicationImage, LayoutOfAGoodImage) {
    Shape s;
    Bytes image = writeImage(s);
    // Entries: per plan, axis 0 uploads 0 and 1, its second chain upload 1,
    // axis 1 upload 0; twice.
    uint64_t entries = 0, binaries = 0;
    for (uint64_t i = 0; i < 8; i++) binaries += standInBinary(i).size();
    entries = 8;
    uint64_t expectedSize = kImageHeaderBytes + kImageEntryHeaderBytes * entries + binaries +
                            standInBluesteinBlock().size() + standInRaderTable().size();
    ASSERT_EQ(image.size(), expectedSize);
    EXPECT_EQ(wordAt(image, kImageSizeWord), expectedSize);
    EXPECT_EQ(wordAt(image, kImageAuxWord), expectedSize - standInRaderTable().size());
    EXPECT_EQ(wordAt(image, kImageMarkerWord) >> 32, kImageMagic);
    EXPECT_EQ(wordAt(image, kImageMarkerWord) & 0xffffffffu, entries);
    EXPECT_NE(wordAt(image, kImageChecksumWord), 0u);
    EXPECT_NE(wordAt(image, kImageFingerprintWord), 0u);
    // The first entry follows the header: the inverse plan's axis 0, upload
    // 0, then its byte count and binary. The third is the second chain's upload 1.
    EXPECT_EQ(wordAt(image, kImageHeaderBytes), imageEntryIdentity(1, 0, 0, ImageEntryKind::FirstChain));
    EXPECT_EQ(wordAt(image, kImageHeaderBytes), 1u);
    EXPECT_EQ(wordAt(image, kImageHeaderBytes + 8), standInBinary(0).size());
    EXPECT_EQ(image[kImageHeaderBytes + kImageEntryHeaderBytes], standInBinary(0)[0]);
    EXPECT_EQ(wordAt(image, entryAt(image, 2)), imageEntryIdentity(1, 0, 1, ImageEntryKind::SecondChain));
    EXPECT_EQ(wordAt(image, entryAt(image, 4)), imageEntryIdentity(0, 0, 0, ImageEntryKind::FirstChain));
}

TEST(ApplicationImage, GoodImagesLoad) {
    Shape s;
    Bytes image = writeImage(s);
    EXPECT_EQ(loadImage(image, image.size(), s), kResultSuccess);

    Shape plain;
    plain.bluestein0 = false;
    plain.raderTable = false;
    plain.uploads0 = 1;
    plain.extraKernel = true;
    Bytes simple = writeImage(plain);
    EXPECT_EQ(wordAt(simple, kImageAuxWord), 0u);
    EXPECT_EQ(loadImage(simple, simple.size(), plain), kResultSuccess);

    // A forward-only application holds only the forward kernels.
    TransformConfig forward = imageConfig();
    forward.forwardOnly = 1;
    Bytes half = writeImage(plain, forward);
    EXPECT_EQ(wordAt(half, kImageMarkerWord) & 0xffffffffu, 3u);
    EXPECT_EQ(loadImage(half, half.size(), plain, forward), kResultSuccess);
}

struct Damage {
    std::string name;
    Bytes image;
    uint64_t imageSize;
};

std::vector<Damage> damagedImages(const Bytes& good) {
    std::vector<Damage> out;
    uint64_t size = good.size();
    out.push_back({"empty (size word 0)", Bytes(kImageHeaderBytes, 0), kImageHeaderBytes});
    for (uint64_t n = 1; n < kImageHeaderBytes; n++)
        out.push_back({"only " + std::to_string(n) + " bytes", Bytes(good.begin(), good.begin() + n), n});
    uint64_t firstEntryEnd = entryAt(good, 1);
    out.push_back({"truncated at an entry boundary", Bytes(good.begin(), good.begin() + firstEntryEnd), firstEntryEnd});
    out.push_back({"truncated inside a binary", Bytes(good.begin(), good.begin() + firstEntryEnd - 3),
                   firstEntryEnd - 3});
    out.push_back({"truncated inside an entry's byte count",
                   Bytes(good.begin(), good.begin() + firstEntryEnd + 4), firstEntryEnd + 4});
    {
        // Truncated, and the size word made to agree: the checksum still fails.
        Bytes b(good.begin(), good.begin() + firstEntryEnd);
        setWord(b, kImageSizeWord, firstEntryEnd);
        out.push_back({"truncated with a matching size word", b, firstEntryEnd});
    }
    {
        Bytes b = good;
        setWord(b, kImageSizeWord, size + 8);
        out.push_back({"size word past the end", b, size});
    }
    {
        Bytes b = good;
        setWord(b, kImageSizeWord, uint64_t(1) << 60);
        out.push_back({"absurd size word", b, size});
    }
    out.push_back({"marker, checksum and fingerprint zero", withoutMarker(good), size});
    out.push_back({"first two entries swapped, checksum fitted", withEntriesSwapped(good, 0), size});
    out.push_back({"plans swapped (entries 3 and 4), checksum fitted", withEntriesSwapped(good, 3), size});
    {
        Bytes b = good;
        setWord(b, kImageMarkerWord, (uint64_t(0x53504B31) << 32) | (wordAt(good, kImageMarkerWord) & 0xffffffffu));
        setWord(b, kImageChecksumWord, imageChecksum(b.data(), b.size()));
        out.push_back({"marker of the previous format, checksum fitted", b, size});
    }
    for (uint64_t offset = 0; offset < kImageHeaderBytes; offset++) {
        Bytes b = good;
        b[offset] ^= 0x10;
        out.push_back({"header byte " + std::to_string(offset) + " flipped", b, size});
    }
    {
        Bytes b = good;
        b[firstEntryEnd - 2] ^= 0x01;
        out.push_back({"byte of a binary flipped", b, size});
    }
    {
        Bytes b = good;
        b[kImageHeaderBytes + 1] ^= 0x01;
        out.push_back({"identity of an entry flipped", b, size});
    }
    {
        Bytes b = good;
        b[kImageHeaderBytes + 8 + 1] ^= 0x01;
        out.push_back({"byte count of an entry flipped", b, size});
    }
    {
        Bytes b = good;
        setWord(b, kImageHeaderBytes, imageEntryIdentity(0, 0, 0, ImageEntryKind::FirstChain));
        setWord(b, kImageChecksumWord, imageChecksum(b.data(), b.size()));
        out.push_back({"identity of the forward kernel on the inverse one, checksum fitted", b, size});
    }
    {
        Bytes b = good;
        b[size - 1] ^= 0x80;
        out.push_back({"byte of the Rader table flipped", b, size});
    }
    {
        Bytes b = good;
        b.insert(b.end(), 16, 0xEE);
        out.push_back({"trailing garbage", b, b.size()});
        setWord(b, kImageSizeWord, b.size());
        out.push_back({"trailing garbage counted in the size word", b, b.size()});
    }
    return out;
}

TEST(ApplicationImage, DamagedImagesAreRefused) {
    Shape s;
    Bytes good = writeImage(s);
    for (const Damage& d : damagedImages(good))
        EXPECT_EQ(loadImage(d.image, d.imageSize, s), kResultImageInvalid) << d.name;
}

// Without the caller's size nothing bounds the reads: the size word of a
// damaged or empty block would send the readers past it.
TEST(ApplicationImage, LoadingNeedsTheCallersSize) {
    Shape s;
    Bytes good = writeImage(s);
    EXPECT_EQ(loadImage(good, 0, s), kResultNoImageSize);
    EXPECT_EQ(loadImage(Bytes(), 0, s), kResultNoImageSize);
    Bytes absurd = good;
    setWord(absurd, kImageSizeWord, uint64_t(1) << 60);
    EXPECT_EQ(loadImage(absurd, 0, s), kResultNoImageSize);
}

// Zeroed reserved words once skipped the fingerprint check, so an image of
// another batch or precision loaded and computed garbage.
TEST(ApplicationImage, AnImageWithoutItsProofNeverLoads) {
    Shape s;
    TransformConfig single = imageConfig();
    Bytes good = writeImage(s, single);
    Bytes zeroed = good;
    for (size_t i = 8; i < 16; i++) zeroed[i] = 0;
    for (size_t i = 24; i < 40; i++) zeroed[i] = 0;
    TransformConfig batched = single;
    batched.batchCount = 3;
    TransformConfig doubled = single;
    doubled.precisionDouble = 1;
    EXPECT_EQ(loadImage(zeroed, zeroed.size(), s, single), kResultImageInvalid);
    EXPECT_EQ(loadImage(zeroed, zeroed.size(), s, batched), kResultImageInvalid);
    EXPECT_EQ(loadImage(zeroed, zeroed.size(), s, doubled), kResultImageInvalid);
    Bytes doubleImage = writeImage(s, doubled);
    EXPECT_EQ(loadImage(withoutMarker(doubleImage), doubleImage.size(), s, single), kResultImageInvalid);
    EXPECT_EQ(loadImage(doubleImage, doubleImage.size(), s, single), kResultImageInvalid);
}

TEST(ApplicationImage, ImagesOfAnotherConfigurationOrDeviceAreRefused) {
    Shape s;
    Bytes good = writeImage(s);
    TransformConfig longer = imageConfig();
    longer.axisLength[0] = 2048;
    EXPECT_EQ(loadImage(good, good.size(), s, longer), kResultImageInvalid);
    TransformConfig doublePrecision = imageConfig();
    doublePrecision.precisionDouble = 1;
    EXPECT_EQ(loadImage(good, good.size(), s, doublePrecision), kResultImageInvalid);
    TransformConfig normalized = imageConfig();
    normalized.normalizeInverse = 1;
    EXPECT_EQ(loadImage(good, good.size(), s, normalized), kResultImageInvalid);
    TransformConfig otherFirstGroup = imageConfig();
    otherFirstGroup.splitFirstGroupSequences = 2;
    EXPECT_EQ(loadImage(good, good.size(), s, otherFirstGroup), kResultImageInvalid);
    EXPECT_EQ(loadImage(good, good.size(), s, imageConfig(), fakeFacts(kFakeVendorId, 65536, "Other GPU")),
              kResultImageInvalid);
    DeviceFacts newDriver = fakeFacts(kFakeVendorId);
    strcpy(newDriver.driverVersion, "2.0");
    EXPECT_EQ(loadImage(good, good.size(), s, imageConfig(), newDriver), kResultImageInvalid);
    // Things that do not change the kernels do not matter.
    TransformConfig printing = imageConfig();
    printing.printKernelSource = 1;
    EXPECT_EQ(loadImage(good, good.size(), s, printing), kResultSuccess);
}

TEST(ApplicationImage, EntryCountMustMatchWhatTheConfigurationBuilds) {
    // The entries' contents differ from what the loader expects here; only
    // the result matters.
    const TransformConfig c = imageConfig();
    const DeviceFacts f = fakeFacts(kFakeVendorId);
    Shape built;
    Shape more = built;
    more.uploads1 = 2;  // the image holds more entries than the loader builds
    Bytes bigger = writeImage(more);
    EXPECT_EQ(loadImage(bigger, bigger.size(), built, c, f, false), kResultImageInvalid);
    EXPECT_EQ(loadImage(withoutMarker(bigger), bigger.size(), built, c, f, false), kResultImageInvalid);

    Shape fewer = built;
    fewer.uploads1 = 0;  // the image holds fewer entries
    Bytes smaller = writeImage(fewer);
    EXPECT_EQ(loadImage(smaller, smaller.size(), built, c, f, false), kResultImageInvalid);
    EXPECT_EQ(loadImage(withoutMarker(smaller), smaller.size(), built, c, f, false), kResultImageInvalid);
}

TEST(ApplicationImage, ReadersStayInsideTheBlock) {
    Shape s;
    Bytes good = writeImage(s);
    TransformConfig c = imageConfig();
    c.loadImage = 1;
    c.imageData = good.data();
    c.imageSize = good.size();
    DeviceFacts f = fakeFacts(kFakeVendorId);
    ConfiguredApp a(c, f);
    ASSERT_EQ(a.result, kResultSuccess);
    const uint8_t* p = nullptr;
    uint64_t n = 0;
    // A Bluestein block is taken only after the last kernel entry.
    EXPECT_EQ(readImageBlock(&a.app, &p, &n), kResultImageInvalid);
    // Rader tables only inside the region behind the Rader offset.
    uint64_t auxBytes = good.size() - a.app.imageAuxOffset;
    EXPECT_EQ(readImageAuxBlock(&a.app, 0, auxBytes, &p), kResultSuccess);
    EXPECT_EQ(readImageAuxBlock(&a.app, 1, auxBytes, &p), kResultImageInvalid);
    EXPECT_EQ(readImageAuxBlock(&a.app, auxBytes + 1, 1, &p), kResultImageInvalid);
    EXPECT_EQ(readImageAuxBlock(&a.app, 8, ~uint64_t(0), &p), kResultImageInvalid);
    // Completion before everything was read is refused.
    EXPECT_EQ(finishImageLoading(&a.app), kResultImageInvalid);

    // Without loadImage nothing can be read.
    ConfiguredApp plain(imageConfig(), f);
    EXPECT_EQ(readImageEntry(&plain.app, 1, &p, &n), kResultImageInvalid);
}

TEST(ApplicationImage, WriterRefusesAKernelWithoutBinary) {
    TransformConfig c = imageConfig();
    c.saveImage = 1;
    ConfiguredApp a(c, fakeFacts(kFakeVendorId));
    Shape s;
    attachPlans(&a.app, s);
    EXPECT_EQ(writeApplicationImage(&a.app), kResultImageInvalid);
    EXPECT_EQ(a.app.imageData, nullptr);
}

}  // namespace
