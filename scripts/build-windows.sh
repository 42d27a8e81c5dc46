#!/usr/bin/env bash
# Builds the Windows x64 deliverables Vantorel.vst3 and Vantorel.dll from the
# same sources with Debian's MinGW-w64 cross compiler, then loads both under
# wine64 (no display needed) with the load check, which exits non-zero when a
# module reports anything other than what a host must see. Then the Windows
# close table runs under wine with a virtual X display (Xvfb): a host opens the
# editor of a test build of each module, opens a file dialog in it, checks that
# it is the system's dialog belonging to the host's window, and closes the
# editor and the plug-in with it open (tests/windows/close_table.cpp).
#
# Usage: scripts/build-windows.sh [build-folder]     (default: build-windows/)
# Environment: VANTOREL_JOBS (parallel jobs, default: all cores),
#              VANTOREL_VST2_PARAMS (VST2 parameter count the check expects),
#              VANTOREL_CLOSE_RUNS (closes per cell of the close table, default 1).
# Installs missing packages with apt-get (sudo when not run as root).
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build-windows}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
jobs="${VANTOREL_JOBS:-$(nproc)}"
vst2_params="${VANTOREL_VST2_PARAMS:-184}"

say() { echo "[build-windows] $*"; }
die() { echo "[build-windows] error: $*" >&2; exit 1; }
started=$SECONDS
phase() { say "$1 ($((SECONDS - started)) s so far)"; }

# --- Packages: the cross compiler, zlib for Windows, wine, JUCE and the VST2
# interface headers, and what the image-library source build needs.
packages=(
    cmake make perl dpkg-dev xz-utils
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 xvfb xauth
    juce-modules-source fst-dev
    libpng-dev libjpeg62-turbo-dev
)

phase "packages"
"$top/scripts/packages.sh" "${packages[@]}"

# --- Static libpng and libjpeg for Windows (cached in the build folder).
phase "image libraries"
VANTOREL_JOBS="$jobs" "$top/scripts/windows/build-image-libs.sh" "$build" >"$build/image-libs.out"
prefix="$(tail -n 1 "$build/image-libs.out")"
if [ ! -f "$prefix/lib/libpng16.a" ] || [ ! -f "$prefix/lib/libjpeg.a" ]; then
    die "image libraries missing in $prefix"
fi

# --- The cross build: the two modules and the load check.
phase "configuring"
cmake -S "$top" -B "$build" \
      -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/mingw-w64-x86_64.cmake" \
      -DVANTOREL_IMAGE_LIBS_PREFIX="$prefix" \
      -DCMAKE_BUILD_TYPE=Release \
      -DVANTOREL_BUILD_TESTS=OFF

phase "building"
cmake --build "$build" -j "$jobs" --target Vantorel_VST3 Vantorel_VST vantorel_load_check vantorel_close_table

locations="$build/windows-load-check.txt"
[ -f "$locations" ] || die "$locations was not generated"
location() { sed -n "s/^$1=//p" "$locations"; }
check="$(location check)"
vst3_module="$(location vst3module)"
vst2="$(location vst2)"
vst3_bundle="$(dirname "$(dirname "$(dirname "$vst3_module")")")"

if [ ! -f "$vst3_module" ] || [[ "$vst3_module" != */Vantorel.vst3/Contents/x86_64-win/Vantorel.vst3 ]]; then
    die "VST3 module not at <bundle>/Contents/x86_64-win/Vantorel.vst3: $vst3_module"
fi
if [ ! -f "$vst2" ] || [ "$(basename "$vst2")" != "Vantorel.dll" ]; then
    die "VST2 module is not Vantorel.dll: $vst2"
fi
[ -f "$check" ] || die "load check not built: $check"

# --- Run under wine in a throw-away prefix, without a display and without
# Mono/Gecko installers or sound drivers.
wine="$(command -v wine64 || true)"; [ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver="$(command -v wineserver || true)"; [ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || die "wine64 not found"

export WINEPREFIX
WINEPREFIX="$(mktemp -d "$build/wine-prefix.XXXXXX")"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv,winepulse.drv="
unset DISPLAY WAYLAND_DISPLAY

cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

phase "creating a wine prefix"
"$wine" wineboot --init >"$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log" >&2; die "wineboot failed"; }

# The modules may import Windows' own DLLs only (no MinGW runtime, no zlib).
system32="$WINEPREFIX/drive_c/windows/system32"
for module in "$vst3_module" "$vst2"; do
    imports="$(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p')"
    say "$(basename "$module") imports: $(tr '\n' ' ' <<<"$imports")"
    for dll in $imports; do
        if [ -z "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
            die "$(basename "$module") needs $dll, which is no Windows system DLL"
        fi
    done
done

windows_path() { echo "Z:${1//\//\\}"; }

phase "load check"
"$wine" "$check" --vst3 "$(windows_path "$vst3_bundle")" --vst2 "$(windows_path "$vst2")" \
        --vst2-params "$vst2_params" \
    || die "load check failed"

# --- The close table, with a display: a wine server of its own that starts
# under the virtual display (one started without a display keeps its windows
# off any screen). Wine shows its windows inside a desktop window of its own,
# as Windows does, and places, activates and focuses them itself (without it,
# each window hidden waits 2 s for a window manager that is not there).
tables="$build/windows-close-table.txt"
[ -f "$tables" ] || die "$tables was not generated"
table_location() { sed -n "s/^$1=//p" "$tables"; }

"$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null \
    && "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1920x1080 /f >/dev/null \
    || die "could not set wine's desktop"
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -w >/dev/null 2>&1 || true

# The server persists between the table's processes (each close is one):
# wine's desktop is started once, not for every process.
phase "close table"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c '"$0" -p && exec "$@"' "$wineserver" \
    "$wine" "$(table_location table)" --host "$(windows_path "$(table_location host)")" \
        --vst2 "$(windows_path "$(table_location vst2)")" --vst3 "$(windows_path "$(table_location vst3)")" \
        --runs "${VANTOREL_CLOSE_RUNS:-1}" \
    || die "close table failed"
"$wineserver" -k >/dev/null 2>&1 || true

say "Windows deliverables:"
say "  $vst3_bundle"
say "  $vst2"
phase "done"
