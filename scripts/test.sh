#!/usr/bin/env bash
# Runs every test: the unit, GUI and host tests of the Release build in build/
# (under a virtual X display), then the same unit tests and the fuzz targets in
# a sanitizer build (clang, AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-asan/. Each test runs with HOME in a temporary folder.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VANTOREL_BUILD_DIR:-$top/build}"
asan="${VANTOREL_ASAN_BUILD_DIR:-$top/build-asan}"
jobs="${VANTOREL_JOBS:-$(nproc)}"
display=(xvfb-run -a -s "-screen 0 1920x1080x24")

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BUILD_TESTS=ON
fi
cmake --build "$build" -j "$jobs"
(cd "$build" && "${display[@]}" ctest --output-on-failure -j "$jobs")

CC=clang CXX=clang++ cmake -S "$top" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVANTOREL_BUILD_TESTS=ON -DVANTOREL_SANITIZE=ON
cmake --build "$asan" -j "$jobs" --target vantorel_sanitizer_checks
(cd "$asan" && "${display[@]}" ctest --output-on-failure -j "$jobs")
