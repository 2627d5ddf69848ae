#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing: the program's
# own set, and with --test also what the tests, benchmarks and fuzz targets build with.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  nlohmann-json3-dev libcli11-dev
  libcairo2-dev libdxflib-dev libassimp-dev
  fonts-dejavu-core
)
if [ "${1:-}" = "--test" ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Run as root (or install these packages): ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
