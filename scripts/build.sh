#!/usr/bin/env bash
# Installs what the build needs, builds Vantorel (VST3 and VST2, Release) in
# build/, and installs the plug-ins into the user's plug-in folders
# (~/.vst3/Vantorel.vst3 and ~/.vst/Vantorel.so).
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VANTOREL_BUILD_DIR:-$top/build}"
jobs="${VANTOREL_JOBS:-$(nproc)}"

"$top/scripts/packages.sh"

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"

artefacts="$build/plugin/Vantorel_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.vst"
rm -rf "$HOME/.vst3/Vantorel.vst3"
cp -R "$artefacts/VST3/Vantorel.vst3" "$HOME/.vst3/"
cp "$artefacts/VST/Vantorel.so" "$HOME/.vst/Vantorel.so"

echo "Installed $HOME/.vst3/Vantorel.vst3 and $HOME/.vst/Vantorel.so"
