// Fuzz target of the image reader: the input is loaded as the image of the
// stand-in application (stand_in_image.h) the way creation loads one, with
// imageSize its exact length in an allocation of exactly that size. Faults:
// sanitizer reports, and an image that is accepted although it differs from
// the stand-in's own image (it would build kernels from foreign bytes).
//
// Most random bytes never get past the checksum, so the first input byte
// chooses a mode: even takes the rest as the whole image; odd takes the next
// byte as the entry count, the next eight as the Rader offset and the rest
// as the part behind the header, and writes a header that passes (size,
// marker, fingerprint of this configuration, checksum), so the entry walk
// and the readers are fuzzed as well. Such an image may differ from the
// stand-in's in the bytes of a binary (no reader can tell), never in its
// structure.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_target.h"
#include "common/stand_in_image.h"

using namespace standin;

namespace {

struct Reference {
    Shape shape;
    TransformConfig config = imageConfig();
    DeviceFacts facts = fakeFacts(kFakeVendorId);
    uint64_t fingerprint = 0;
    Bytes image;
};

const Reference& reference() {
    static Reference r = [] {
        Reference made;
        made.image = writeStandInImage(made.shape, made.config, made.facts, &made.fingerprint);
        return made;
    }();
    return r;
}

void storeWord(Bytes& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t loadWord(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

constexpr size_t kFittedPrefix = 10;  // mode byte, entry count, Rader offset

// The image of an odd-mode input: its header made to pass.
Bytes withFittingHeader(const uint8_t* data, size_t size) {
    uint8_t prefix[kFittedPrefix] = {};
    memcpy(prefix, data, size < kFittedPrefix ? size : kFittedPrefix);
    Bytes image(kImageHeaderBytes, 0);
    if (size > kFittedPrefix) image.insert(image.end(), data + kFittedPrefix, data + size);
    storeWord(image, kImageSizeWord, image.size());
    storeWord(image, kImageMarkerWord, (uint64_t(kImageMagic) << 32) | prefix[1]);
    storeWord(image, kImageAuxWord, loadWord(prefix + 2));
    storeWord(image, kImageFingerprintWord, reference().fingerprint);
    storeWord(image, kImageChecksumWord, imageChecksum(image.data(), image.size()));
    return image;
}

// Same size, header words (but the checksum, which follows the binaries'
// bytes) and, at the same places, the same entry identities and byte counts
// as `good`.
bool sameStructure(const Bytes& image, const Bytes& good) {
    if (image.size() != good.size()) return false;
    for (uint64_t word : {kImageSizeWord, kImageMarkerWord, kImageAuxWord, kImageFingerprintWord})
        if (loadWord(image.data() + word) != loadWord(good.data() + word)) return false;
    uint64_t entries = loadWord(good.data() + kImageMarkerWord) & 0xffffffffu;
    size_t at = kImageHeaderBytes;
    for (uint64_t i = 0; i < entries; i++) {
        if (memcmp(image.data() + at, good.data() + at, kImageEntryHeaderBytes) != 0) return false;
        at += kImageEntryHeaderBytes + loadWord(good.data() + at + 8);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Reference& ref = reference();
    if (size == 0) return 0;
    bool fitted = data[0] % 2 == 1;
    Bytes image = fitted ? withFittingHeader(data, size) : Bytes(data + 1, data + size);
    LoadOutcome out = loadStandInImage(image, image.size(), ref.shape, ref.config, ref.facts);
    bool accepted = out.result == kResultSuccess;
    bool foreign = fitted ? !sameStructure(image, ref.image) : image != ref.image || !out.contentMatches;
    if (!out.zeroFilledAfter || (accepted && foreign)) {
        fprintf(stderr, "image fuzz: a damaged image of %zu bytes was accepted or left state behind\n",
                image.size());
        abort();
    }
    return 0;
}

// The stand-in's image as it is (even mode) and behind a header to be
// fitted (odd mode, with its entry count and Rader offset).
std::vector<std::vector<uint8_t>> fuzzSeeds() {
    const Bytes& good = reference().image;
    std::vector<uint8_t> whole(1, 0);
    whole.insert(whole.end(), good.begin(), good.end());
    std::vector<uint8_t> body = {1, good[kImageMarkerWord]};
    body.insert(body.end(), good.begin() + kImageAuxWord, good.begin() + kImageAuxWord + 8);
    body.insert(body.end(), good.begin() + kImageHeaderBytes, good.end());
    return {whole, body};
}
