#!/usr/bin/env bash
# Runs every test in three configurations, each in its own build folder and
# each under a virtual X display:
#   1. native: the unit, GUI and host tests of the Release build (build/);
#   2. sanitizer: the unit and GUI tests, the host tests' close table and the
#      fuzz targets, clang with AddressSanitizer + UndefinedBehaviorSanitizer
#      (build-asan/);
#   3. thread sanitizer: the unit, GUI and host tests, clang with
#      ThreadSanitizer; any report fails the run (build-tsan/).
# Each test runs with HOME in a temporary folder. The run time of each
# configuration (build and tests) is printed after it and again at the end.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VANTOREL_BUILD_DIR:-$top/build}"
asan="${VANTOREL_ASAN_BUILD_DIR:-$top/build-asan}"
tsan="${VANTOREL_TSAN_BUILD_DIR:-$top/build-tsan}"
jobs="${VANTOREL_JOBS:-$(nproc)}"
# -noreset: the server stays as it is when its last client goes, where by
# default it resets and refuses the connections that come meanwhile (a test
# starting just as the one before it closed the last connection).
display=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")

# ThreadSanitizer of clang 14 cannot map its shadow memory under the address
# randomisation of some newer kernels; without randomisation it always can.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
    norandom=(setarch "$(uname -m)" -R)
fi

declare -A took=()
configurations=()

# timed CONFIGURATION PHASE COMMAND...: runs the command and records its wall time.
timed() {
    local name="$1" phase="$2" start=$SECONDS
    shift 2
    [ -n "${took[$name build]+set}${took[$name tests]+set}" ] || configurations+=("$name")
    "$@"
    took[$name $phase]=$((SECONDS - start))
    echo "== $name: $phase took ${took[$name $phase]} s"
}

report() {
    [ ${#configurations[@]} -gt 0 ] || return 0
    echo "== Run time of each configuration (wall clock):"

    local name build tests
    for name in "${configurations[@]}"; do
        build="${took[$name build]:-}" tests="${took[$name tests]:-}"
        printf '   %-12s build %5s s   tests %5s s   total %5s s\n' "$name" "${build:--}" "${tests:--}" \
            "$(( ${build:-0} + ${tests:-0} ))"
    done
}
trap report EXIT

# The build of each configuration (configure included).
build_native() {
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BUILD_TESTS=ON
    fi
    cmake --build "$build" -j "$jobs"
}

build_asan() {
    CC=clang CXX=clang++ cmake -S "$top" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVANTOREL_BUILD_TESTS=ON -DVANTOREL_SANITIZE=ON
    cmake --build "$asan" -j "$jobs" --target vantorel_sanitizer_checks
}

build_tsan() {
    CC=clang CXX=clang++ cmake -S "$top" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVANTOREL_BUILD_TESTS=ON -DVANTOREL_TSAN=ON
    cmake --build "$tsan" -j "$jobs" --target vantorel_tsan_checks
}

# run_tests FOLDER [PREFIX...]: every test of a build folder under a virtual display.
run_tests() {
    local folder="$1"
    shift
    (cd "$folder" && "$@" "${display[@]}" ctest --output-on-failure -j "$jobs")
}

# 1. Native: unit, GUI and host tests
timed native build build_native
timed native tests run_tests "$build"

# 2. AddressSanitizer + UndefinedBehaviorSanitizer: unit and GUI tests, the
#    close table, fuzz targets
timed asan build build_asan
timed asan tests run_tests "$asan"

# 3. ThreadSanitizer: unit, GUI and host tests (TSAN_OPTIONS come from the
#    tests' environment in the build, so any report fails its test)
timed tsan build build_tsan
timed tsan tests run_tests "$tsan" "${norandom[@]}"
