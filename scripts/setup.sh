#!/usr/bin/env bash
# Installs the Debian packages Spekt needs to build, run and test: compiler and build tools,
# PoCL (OpenCL on the CPU), the OpenCL loader and headers, FFTW 3, GoogleTest, clinfo, oclgrind
# and clang (kernel syntax checks). Only missing packages are installed; on a machine that has
# them all it changes nothing and does not touch the package lists.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    pocl-opencl-icd ocl-icd-opencl-dev opencl-headers
    libfftw3-dev libgtest-dev
    clinfo oclgrind clang
)

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for package in "${packages[@]}"; do
    is_installed "$package" || missing+=("$package")
done

if [ "${#missing[@]}" -eq 0 ]; then
    echo "setup: all packages are installed"
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

apt_get() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"
}

echo "setup: installing ${missing[*]}"
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
