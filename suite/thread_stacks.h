// The stacks of the threads an OpenCL driver starts. PoCL's CPU device runs a work-group on one
// worker thread and keeps the private values of all its work items on that thread's stack: a
// group of some thousand work items with a few dozen live values (a Bluestein axis padded to
// 42875 or 80000 points in one kernel) overflows the usual 8 MiB and the program dies with
// SIGSEGV inside the kernel.
#pragma once

#include <cstddef>

// Stack of every thread started from now on that does not choose its own size.
constexpr size_t kDriverThreadStackBytes = size_t(128) << 20;

// Makes kDriverThreadStackBytes the default stack of new threads; call before the first OpenCL
// call, which is when drivers start their threads. Only reserves address space: the pages are
// taken as a stack grows. False where the C library offers no default (the stacks stay as
// they are).
bool enlargeDriverThreadStacks();
