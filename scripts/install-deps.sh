#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(cmake g++ make pkg-config python3 python3-dev python3-pytest nlohmann-json3-dev
          libtomlplusplus-dev libgit2-dev uuid-dev googletest libgtest-dev libbenchmark-dev git
          chromium)
# `install-deps.sh fuzz` adds clang and its libFuzzer runtime (make fuzz).
if [ "${1:-}" = "fuzz" ]; then packages+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node and npm install Mermaid for offline pages and drive the browser tests;
# a node from elsewhere (e.g. NodeSource, which bundles npm) is kept as it is.
command -v npm >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${missing[@]}" >/dev/null
fi
"$(dirname "$0")/install-mermaid.sh"
