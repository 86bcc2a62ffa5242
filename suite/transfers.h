// Host <-> device copies for the samples. Each copy runs on a short-lived queue of its own and
// blocks until done, so it never shares the queue that carries the transforms.
#pragma once

#include <cstdint>

#include "gpu_session.h"

// Copies `bytes` bytes from `host` to the start of *buffer.
// Results: 0; 4048 queue creation; 4029 write failed; 4049 queue release.
ResultCode uploadToBuffer(GpuSession* session, const void* host, cl_mem* buffer, uint64_t bytes);

// Copies `bytes` bytes from the start of *buffer to `host`.
// Results: 0; 4048 queue creation; 4029 read failed; 4049 queue release.
ResultCode downloadFromBuffer(GpuSession* session, void* host, cl_mem* buffer, uint64_t bytes);
