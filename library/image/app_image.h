// The application image: every kernel binary and precomputed table of an
// application in one byte block, so a later application with the same
// configuration on the same device can skip compiling.
//
// Layout (all integers unsigned 64-bit little-endian, no padding):
//   0   total size in bytes
//   8   format marker: kImageMagic in the upper 32 bits, the number of kernel
//       entries in the lower 32 bits
//   16  offset of the first Rader table block, 0 when there is none
//   24  checksum of the header words 0, 8, 16, 32 and of every byte from 40
//   32  fingerprint of what the image was built for (plan-changing
//       configuration values, device name, driver version, platform)
//   40  kernel entries (identity word, byte count, then the binary), then
//       the Bluestein blocks (each a complete image of a sub-application),
//       then the Rader table blocks (raw bytes)
// The identity word of an entry says which kernel it is (imageEntryIdentity)
// and, in its upper 32 bits, which kernel text its binary was built from
// (entryIdentity), so entries that trade places, and binaries of a generator
// that writes other kernels for the same configuration, are refused even
// with a fitting checksum.
//
// A loaded image is untrusted: it is checked completely when the
// configuration is applied (an image without the marker, checksum and
// fingerprint of this configuration and device is refused), every read is
// bounds-checked, and every failure is kResultImageInvalid, so no byte of a
// damaged image reaches the driver.
#pragma once

#include "core/app_records.h"
#include "core/device_facts.h"
#include "spekt/spekt.h"

#include <cstdint>

namespace spekt::internal {


constexpr uint64_t kImageHeaderBytes = 40;
constexpr uint64_t kImageSizeWord = 0;
constexpr uint64_t kImageMarkerWord = 8;
constexpr uint64_t kImageAuxWord = 16;
constexpr uint64_t kImageChecksumWord = 24;
constexpr uint64_t kImageFingerprintWord = 32;
constexpr uint32_t kImageMagic = 0x53504B33;  // "SPK3": identities carry the kernel text's hash
// Identity word and byte count in front of every kernel binary.
constexpr uint64_t kImageEntryHeaderBytes = 16;

// Which kernel an entry holds.
enum class ImageEntryKind : uint8_t { FirstChain = 0, SecondChain = 1, ExtraReal = 2 };

// The identity word of a kernel entry: the plan (1 inverse, 0 forward), the
// axis, the upload index and the kind, one byte each from the lowest.
uint64_t imageEntryIdentity(int inverse, uint64_t axis, uint64_t upload, ImageEntryKind kind);

// FNV-1a of a kernel text, folded to 32 bits.
uint32_t kernelTextHash(const char* text);

// The identity an upload's entry carries: its place and the hash of its text.
inline uint64_t entryIdentity(uint64_t place, const AxisUpload* upload) {
    return (place & 0xffffffffull) | uint64_t(upload->codeHash) << 32;
}

// The checksum word of an image of `bytes` bytes (at least the header).
uint64_t imageChecksum(const uint8_t* image, uint64_t bytes);

// Fingerprint of the configuration values that change the plan or the
// generated kernels, and of the device (name, driver version, platform).
uint64_t imageFingerprint(const TransformApp* app, const DeviceFacts* facts);

// Calls `visit` for every kernel entry in image order, with the entry's
// identity: the inverse plan (unless forwardOnly), then the forward plan
// (unless inverseOnly); per plan axis by axis, uploads 0 .. count-1, then the
// second chain's uploads 1 .. count-1 of a Bluestein axis with more than one
// upload, then (axis 0) the extra real-to-complex kernel. Missing plans are
// skipped.
typedef void (*ImageEntryVisit)(AxisUpload* upload, uint64_t identity, void* context);
void forEachImageKernelEntry(TransformApp* app, ImageEntryVisit visit, void* context);
// Number of kernel entries the application's plans build.
uint64_t countImageKernelEntries(TransformApp* app);

// Builds app->imageData / imageBytes from the uploads' binaries, the
// Bluestein host data and the Rader tables, then frees bluesteinHostData.
// Results: 0, 1 (allocation), kResultImageInvalid (a kernel has no binary).
ResultCode writeApplicationImage(TransformApp* app);

// Checks configuration.imageData completely (sizes against imageSize,
// header words, checksum, fingerprint against app->imageFingerprint, every
// kernel entry inside the block) and prepares reading: imageBytes,
// imageAuxOffset, imageReadPosition = 40, imageMarked = 1. The readers below
// refuse to read from an image that did not pass.
ResultCode openImageForLoading(TransformApp* app);

// Takes the next kernel entry, which must be the kernel `identity`: *bytes
// points at its binary inside the image, *count is its length; the read
// position moves past it.
ResultCode readImageEntry(TransformApp* app, uint64_t identity, const uint8_t** bytes, uint64_t* count);
// Takes the next Bluestein block (a sub-application's image, starting with
// its own size word): *bytes and *count give the whole block, to be passed
// as imageData / imageSize of the sub-application.
ResultCode readImageBlock(TransformApp* app, const uint8_t** bytes, uint64_t* count);
// The `count` bytes at `offset` behind imageAuxOffset (Rader tables).
ResultCode readImageAuxBlock(TransformApp* app, uint64_t offset, uint64_t count, const uint8_t** bytes);
// After everything was built from the image: every entry and block was
// taken exactly once (no entries left over, none missing).
ResultCode finishImageLoading(TransformApp* app);

}  // namespace spekt::internal
