#!/usr/bin/env bash
# Installs Debian 12 packages: the ones given as arguments, or by default those
# the native build and the tests need. Non-interactive and idempotent; uses
# sudo when not run as root.
set -euo pipefail

native=(
    cmake g++ make pkg-config ccache
    juce-modules-source fst-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev libxtst-dev
    xvfb xauth fonts-liberation2 xdotool openbox icewm metacity kwin-x11
    clang libclang-rt-14-dev
)

if [ "$#" -gt 0 ]; then packages=("$@"); else packages=("${native[@]}"); fi

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
