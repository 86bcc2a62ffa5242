#!/usr/bin/env bash
# Builds Spekt and runs every default test in the normal build (build/), then the host-side
# tests and a small device set in a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/). Both builds make the shared and the static library; the public header's
# programs, the example and the installed package's tests run against the shared one. A build failure stops at once; failing tests of
# the first build do not keep the sanitizer build from running, and the script fails when
# either run had failures. Long sweeps are not part of this run (configure with
# -DSPEKT_LONG_TESTS=ON and use ctest -L long for them).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
failed=0

cmake -S . -B build
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" || failed=1

# The OpenCL driver's own allocations that live until exit are not Spekt's leaks. Tests that
# rerun themselves under oclgrind get its library preloaded ahead of the ASan runtime, which
# ASan would otherwise refuse. LeakSanitizer keeps no record of the blocks __tls_get_addr hands
# out (intercept_tls_get_addr=0): the record goes stale when PoCL unloads its libraries, and
# scanning a stale block crashed the leak check at exit ("Tracer caught signal 11") in test
# programs whose layout happened to expose it.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan_suppressions.txt:print_suppressions=0:intercept_tls_get_addr=0"
export ASAN_OPTIONS="verify_asan_link_order=0"
# Unoptimised: the sanitizer build then compiles about three times faster (what keeps the whole
# run within the CI time on two cores) and its reports point at exact lines. The headers were
# each compiled alone in the first build already.
# Of the device tests it compiles only a small set, the files that cover creation, dispatch
# checks, events and kept handles (the FFTW sweeps ran in the normal build above and cost most of
# their time in the driver's compiler, which the sanitizers do not instrument).
asan_device_files="creation;dispatch_bounds;dispatch_events;dispatch_features;kept_handles"
cmake -S . -B build-asan -DSPEKT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DSPEKT_HEADER_CHECKS=OFF \
    -DSPEKT_TEST_FILES_device="$asan_device_files"
cmake --build build-asan -j"$jobs"
# Host-side labels in full, then that device set (the package tests install and build outside
# projects, which the first build did).
ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE 'device|package' || failed=1
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L device -LE package || failed=1

if [ "$failed" -ne 0 ]; then
    echo "test: some tests failed (see above)"
fi
exit "$failed"
