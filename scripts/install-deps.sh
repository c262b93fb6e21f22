#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(cmake g++ make pkg-config python3 python3-dev python3-pytest nlohmann-json3-dev
          libtomlplusplus-dev libgit2-dev uuid-dev googletest libgtest-dev libbenchmark-dev git
          chromium)
# `install-deps.sh fuzz` adds clang and its libFuzzer runtime (make fuzz).
if [ "${1:-}" = "fuzz" ]; then packages+=(clang libclang-rt-14-dev); fi
# The toolchain of the WASM viewer: clang for wasm32-wasi with its sysroot
# and libc++. Optional: without it the viewer is not built and its tests skip.
wasm_packages=(clang lld wasi-libc libc++-dev-wasm32 libclang-rt-dev-wasm32)

missing_of() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=""
apt_install() {
  if [ -z "$updated" ]; then
    $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 update -qq
    updated=1
  fi
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 install -y -qq "$@" >/dev/null
}

mapfile -t missing < <(missing_of "${packages[@]}")
# node and npm install Mermaid for offline pages and drive the browser tests;
# a node from elsewhere (e.g. NodeSource, which bundles npm) is kept as it is.
command -v npm >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt_install "${missing[@]}"
fi

mapfile -t wasm_missing < <(missing_of "${wasm_packages[@]}")
if [ ${#wasm_missing[@]} -gt 0 ]; then
  echo "installing the WASM viewer toolchain: ${wasm_missing[*]}"
  apt_install "${wasm_missing[@]}" ||
    echo "could not install ${wasm_missing[*]}: the WASM viewer will not be built and its tests will skip" >&2
fi
"$(dirname "$0")/install-mermaid.sh"
