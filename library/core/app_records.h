// The library's own records of an application: the plan of one direction
// and one generated kernel (upload) with its launch values, its generator
// state and its compiled objects.
//
// Both are zero-filled by their creator (DirectionPlan by createTransformApp,
// which embeds the AxisUpload records). Sections marked `// planner:` hold the
// planner's outputs and the launch values of the per-kernel setup;
// `// dispatch:` holds what the dispatch keeps between calls.
#pragma once

#include "core/kernel_gen_state.h"
#include "spekt/spekt.h"

#include <cstdint>

// One generated kernel.
struct AxisUpload {
    // ---- planner: launch values of the per-kernel setup ----
    uint64_t slotCount;        // buffer slots: input, output (and the convolution kernel)
    uint64_t kernelSlot;       // index of the convolution kernel's slot (0 = none)
    uint64_t groupSpan;        // work-group size in x (see the per-kernel setup)
    uint64_t groupBatch;       // work-group size in y
    uint64_t groupTransforms;  // working count of transforms per work-group
    uint64_t launchSpan;       // copy of the kernel's transformLength

    // ---- dispatch: state kept between dispatches ----
    uint64_t boundInputOffset;   // byte offsets of the buffers bound as arguments 0 and 1
    uint64_t boundOutputOffset;
    uint64_t boundKernelOffset;  // byte offset of the convolution kernel buffer
    uint64_t lastShift[3];       // work-group shifts last written into pushConstantData
    uint32_t constantsChanged;   // rewrite pushConstantData before the next launch
    uint8_t pushConstantData[48];  // host copy of the push-constant block (six 8-byte entries at most)

    // ---- program build ----
    // "Spekt_main" for the main kernels, "Spekt_main_R2C" for the extra
    // kernel (written by the per-kernel setup; empty means "Spekt_main").
    char kernelName[32];

    // ---- lifecycle ----
    // The next dispatch recomputes this kernel's offset values / buffer
    // bindings (set at creation, when a temporary buffer is created, and by a
    // dispatch with new buffers or offsets).
    uint32_t offsetArgumentsChanged;
    uint32_t bufferArgumentsChanged;

    spekt::internal::KernelGenState state;  // generator record; raderRecords belong to this upload

    cl_mem* boundInput;   // buffers bound as arguments 0 and 1 at the last dispatch
    cl_mem* boundOutput;
    cl_program program;
    cl_kernel kernel;
    cl_mem twiddleBuffer;            // device twiddle table
    uint64_t twiddleBufferBorrowed;  // the table belongs to another upload
    cl_mem raderPowBuffer;           // Rader power table bound as an argument
    uint64_t raderPowBufferOwned;    // the table is this kernel's own (the other plan's differs)
    void* binary;                    // host copy of the program binary (saveImage)
    uint64_t binaryBytes;
    // Hash of the kernel text this upload's program stands for: an image entry
    // carries it, so a binary built by another version of the generator is
    // refused rather than run with this version's launch values.
    uint32_t codeHash;
};

// The kernels an axis is split into: their count and the length each one transforms.
struct AxisSplit {
    uint64_t uploadCount;
    uint64_t uploadLength[4];
};

// The plan of one direction.
struct DirectionPlan {
    uint64_t axisSizes[4][4];     // row a: all four lengths as axis a's kernels see them
    uint64_t uploadCount[4];      // kernels of each axis, at most 3
    uint64_t uploadLength[4][4];  // length each upload transforms
    uint64_t extraRealKernel;     // axis 0 has the extra real-to-complex kernel
    uint64_t inKernelReal[4];     // the real-to-complex step runs inside the axis kernels
    uint64_t tempBufferBytes;     // bytes the plan's kernels address in the temporary buffer (offset excluded)

    // ---- planner: further outputs of the axis planner ----

    AxisUpload uploads[4][4];        // axis a, upload u (first chain)
    AxisUpload extraUpload;          // the extra post-processing kernel
    AxisUpload secondUploads[4][4];  // second chain of a Bluestein axis (entries 1 .. count-1)

    // ---- creation: an input of the axis planner ----

    // Per axis, the kernels the axis must take (uploadCount 0: the planner
    // chooses): a transform whose output another plan's kernels read in
    // their digit order must split the length as they do.
    AxisSplit requiredSplit[4];
};
