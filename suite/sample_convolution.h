// Convolution examples 50, 51 and 52: one dispatch of a convolution application (forward
// transform, multiplication by a kernel given in the frequency domain, inverse transform) on
// data whose result the sample prints. 50: one long complex axis with three components and an
// identity 3 x 3 matrix kernel; 51: a real 3-D system with zero regions in the upper half of
// every axis and the identity kernel; 52: a real 2-D system with two components, two kernels
// holding the constants 1 to 4, and a separate input buffer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gpu_session.h"

// The example of sample `number` (50, 51 or 52) with the given axis lengths (the sample's own
// are 2^23; 32 x 32 x 32; 32 x 32; the real examples need even lengths along axis 0).
// Results: 0; 1 host allocation; 4001 buffer creation; 9 another number; codes of
// uploadToBuffer, createTransformApp, runDispatches and downloadFromBuffer.
ResultCode runConvolutionExample(GpuSession* session, uint8_t fileOutput, FILE* resultFile, uint64_t number,
                                 const uint64_t lengths[3]);

ResultCode sampleConvolutionIdentity(GpuSession* session, uint8_t fileOutput, FILE* resultFile);
ResultCode sampleConvolutionZeroPadding(GpuSession* session, uint8_t fileOutput, FILE* resultFile);
ResultCode sampleConvolutionBatched(GpuSession* session, uint8_t fileOutput, FILE* resultFile);
