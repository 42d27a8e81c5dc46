#!/usr/bin/env bash
# Cross-builds static Windows x64 libpng and libjpeg for the Windows build.
#
# Debian's JUCE takes zlib, libpng and libjpeg from the system instead of its
# bundled copies. MinGW builds of zlib come with Debian; libpng and libjpeg do
# not, so they are built here from Debian's own source packages, at the upstream
# versions installed on this machine, and installed into a prefix inside the
# build folder. A finished build is kept and reused.
#
# The sources are fetched with apt's source download through a private source
# list and a private apt state folder inside the build folder: the machine's apt
# configuration is only read (for the mirror and its keyring), never changed.
#
# Usage: scripts/windows/build-image-libs.sh [build-folder]
# Prints the prefix on the last line of its output.

set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(mkdir -p "${1:-$repo/build-windows}" && cd "${1:-$repo/build-windows}" && pwd)"
work="$build/image-libs"
prefix="$work/prefix"
toolchain="$repo/cmake/toolchains/mingw-w64-x86_64.cmake"
jobs="${VANTOREL_JOBS:-2}"

say() { echo "[image-libs] $*" >&2; }
die() { echo "[image-libs] error: $*" >&2; exit 1; }

# --- What is installed: the source package and version behind each -dev package.
installed_source() {  # $1: binary package; prints "source-package version"
    dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1" 2>/dev/null | head -n 1
}

read -r png_source png_version <<<"$(installed_source libpng-dev)" || true
read -r jpeg_source jpeg_version <<<"$(installed_source libjpeg62-turbo-dev)" || true
[[ -n "${png_source:-}" && -n "${png_version:-}" ]] || die "libpng-dev is not installed"
[[ -n "${jpeg_source:-}" && -n "${jpeg_version:-}" ]] || die "libjpeg62-turbo-dev is not installed"

upstream_of() {  # strips the epoch and the Debian revision
    local v="${1#*:}"
    echo "${v%-*}"
}

stamp="$prefix/.built-from"
wanted="$png_source $(upstream_of "$png_version") $jpeg_source $(upstream_of "$jpeg_version") $(sha256sum "$0" "$toolchain" | cut -c1-16 | tr '\n' ' ')"

if [[ -f "$stamp" && "$(cat "$stamp")" == "$wanted" \
      && -f "$prefix/lib/libpng16.a" && -f "$prefix/lib/libjpeg.a" ]]; then
    say "up to date: $prefix"
    echo "$prefix"
    exit 0
fi

# --- The mirror: the machine's own deb entry for the main suite.
# shellcheck source=/dev/null
. /etc/os-release
suite="${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}"

mirror=""
keyring=""

# deb822 files (*.sources): a stanza of Types/URIs/Suites/Components/Signed-By.
find_in_deb822() {
    local file="$1"
    awk -v suite="$suite" '
        function flush() {
            if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && (" " comps " ") ~ / main /)
                if (!done) { split(uris, u, " "); print u[1] "\t" signed; done = 1 }
            types = ""; uris = ""; suites = ""; comps = ""; signed = ""
        }
        /^[[:space:]]*#/ { next }
        /^[[:space:]]*$/ { flush(); next }
        {
            key = $1; sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
            if (key == "Types") types = $0
            else if (key == "URIs") uris = $0
            else if (key == "Suites") suites = $0
            else if (key == "Components") comps = $0
            else if (key == "Signed-By") signed = $0
        }
        END { flush() }' "$file"
}

# one-line files (*.list): deb [options] URI suite components...
find_in_list() {
    local file="$1"
    awk -v suite="$suite" '
        /^[[:space:]]*deb[[:space:]]/ {
            line = $0; signed = ""
            if (match(line, /\[[^]]*\]/)) {
                opts = substr(line, RSTART + 1, RLENGTH - 2)
                line = substr(line, 1, RSTART - 1) substr(line, RSTART + RLENGTH)
                if (match(opts, /signed-by=[^ ]+/)) signed = substr(opts, RSTART + 10, RLENGTH - 10)
            }
            n = split(line, f, /[[:space:]]+/)
            if (f[3] != suite) next
            for (i = 4; i <= n; ++i)
                if (f[i] == "main") { print f[2] "\t" signed; exit }
        }' "$file"
}

for file in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$file" ]] || continue
    if [[ "$file" == *.sources ]]; then found="$(find_in_deb822 "$file")"; else found="$(find_in_list "$file")"; fi
    if [[ -n "$found" ]]; then
        mirror="${found%%$'\t'*}"
        keyring="${found#*$'\t'}"
        break
    fi
done

[[ -n "$mirror" ]] || die "no 'deb' entry for suite $suite (component main) in the machine's apt sources"
# A keyring given inline (a PGP block) can't go into a one-line entry: fall back
# to apt's own trusted keys then.
if [[ -n "$keyring" && ! -f "$keyring" ]]; then keyring=""; fi

# --- A private apt: own source list, state and cache; the machine's keys.
aptdir="$work/apt"
mkdir -p "$aptdir/sources.list.d" "$aptdir/state/lists/partial" "$aptdir/cache/archives/partial" "$work/src"
options=""
[[ -n "$keyring" ]] && options="[signed-by=$keyring] "
echo "deb-src ${options}${mirror} ${suite} main" > "$aptdir/sources.list"

apt_private=(
    -o "Dir::Etc::SourceList=$aptdir/sources.list"
    -o "Dir::Etc::SourceParts=$aptdir/sources.list.d"
    -o "Dir::State=$aptdir/state"
    -o "Dir::State::status=/var/lib/dpkg/status"
    -o "Dir::Cache=$aptdir/cache"
    -o "Debug::NoLocking=1"
)

# As root, apt would hand downloads to its sandbox user, who cannot write here.
[ "$(id -u)" -eq 0 ] && apt_private+=(-o "APT::Sandbox::User=root")

say "source index of $suite (main) from the machine's mirror"
apt-get "${apt_private[@]}" -qq update >&2

# Fetches and unpacks a source package into $work/src; prints the unpacked folder.
fetch_source() {
    local package="$1" version="$2" upstream chosen folder
    upstream="$(upstream_of "$version")"
    chosen="$version"

    if ! apt-cache "${apt_private[@]}" showsrc "$package" 2>/dev/null \
            | awk '/^Version:/ { print $2 }' | grep -qxF "$version"; then
        # The exact revision lives in another suite (an update): take the main
        # suite's revision of the same upstream release.
        chosen="$(apt-cache "${apt_private[@]}" showsrc "$package" 2>/dev/null \
                    | awk '/^Version:/ { print $2 }' \
                    | while read -r v; do [[ "$(upstream_of "$v")" == "$upstream" ]] && echo "$v"; done \
                    | sort -V | tail -n 1)"
        [[ -n "$chosen" ]] || die "$package $upstream is not in the $suite sources"
        say "$package: installed $version, using $chosen from $suite (same upstream release)"
    fi

    folder="$work/src/$package-$upstream"
    rm -rf "$folder"
    (cd "$work/src" && apt-get "${apt_private[@]}" -qq source "$package=$chosen" >/dev/null 2>"$work/src/$package.log") \
        || { cat "$work/src/$package.log" >&2; die "could not fetch the source of $package $chosen"; }
    [[ -d "$folder" ]] || die "unpacked source of $package not found at $folder"
    echo "$folder"
}

png_src="$(fetch_source "$png_source" "$png_version")"
jpeg_src="$(fetch_source "$jpeg_source" "$jpeg_version")"

rm -rf "$prefix" "$work/build-png" "$work/build-jpeg"

cross=(
    -G "Unix Makefiles"
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DVANTOREL_IMAGE_LIBS_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_C_COMPILER_LAUNCHER=
)

say "libjpeg-turbo $(upstream_of "$jpeg_version") (static)"
if ! { cmake -S "$jpeg_src" -B "$work/build-jpeg" "${cross[@]}" \
               -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JPEG8=OFF \
         && cmake --build "$work/build-jpeg" -j "$jobs" \
         && cmake --install "$work/build-jpeg"; } >"$work/build-jpeg.log" 2>&1; then
    tail -n 40 "$work/build-jpeg.log" >&2
    die "libjpeg-turbo build failed (log: $work/build-jpeg.log)"
fi

say "libpng $(upstream_of "$png_version") (static)"
if ! { cmake -S "$png_src" -B "$work/build-png" "${cross[@]}" \
               -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
               -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_FILES=ON \
         && cmake --build "$work/build-png" -j "$jobs" \
         && cmake --install "$work/build-png"; } >"$work/build-png.log" 2>&1; then
    tail -n 40 "$work/build-png.log" >&2
    die "libpng build failed (log: $work/build-png.log)"
fi

# --- Header fixes JUCE's JPEG loader needs.
# 1. JUCE defines JPEG_INTERNALS before including jpeglib.h, which then includes
#    jpegint.h: the installed headers must hold it too.
install -m 644 "$jpeg_src/jpegint.h" "$prefix/include/jpegint.h"

# 2. The MinGW jconfig.h declares `boolean` only when rpcndr.h has not been read
#    (which declares the same type). JUCE includes jpeglib.h inside a namespace
#    after the Windows headers, so the guard hides the type from that namespace.
#    Declaring it unconditionally gives the same type in both places.
jconfig="$prefix/include/jconfig.h"
perl -0pi -e 's/#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;)[^\n]*\n#endif[^\n]*\n/$1\n/' "$jconfig"
grep -q '__RPCNDR_H__' "$jconfig" && die "jconfig.h still guards its boolean type: $jconfig"
grep -qx 'typedef unsigned char boolean;' "$jconfig" || die "jconfig.h declares no boolean type: $jconfig"

for f in lib/libpng16.a lib/libjpeg.a include/png.h include/pngconf.h include/pnglibconf.h \
         include/jpeglib.h include/jconfig.h include/jmorecfg.h include/jerror.h include/jpegint.h; do
    [[ -f "$prefix/$f" ]] || die "missing after install: $prefix/$f"
done

echo "$wanted" > "$stamp"
say "done: $prefix"
echo "$prefix"
