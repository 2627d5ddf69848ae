#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing: the program's
# own set, and with --test also what the tests, benchmarks and fuzz targets build with.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  nlohmann-json3-dev libcli11-dev
  libcairo2-dev libdxflib-dev
  fonts-dejavu-core
)
# The program serves its page (`qelvane serve`) with the HTTP library and three.js from npm.
packages+=(libcpp-httplib-dev nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
testing=false
if [ "${1:-}" = "--test" ]; then
  testing=true
  # The test suite, benchmarks and fuzzers; Chromium for the browser tests.
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    chromium
    python3-ezdxf
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Run as root (or install these packages): ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages from their lock files (not committed): three.js for the page, playwright-core
# for the browser tests (it drives the Chromium above; it downloads no browser), the Khronos
# glTF validator for the export tests.
root="$(cd "$(dirname "$0")/.." && pwd)"
dirs=(web)
$testing && dirs+=(tests/web tests/app/gltf)
for dir in "${dirs[@]}"; do
  if [ ! -f "$root/$dir/node_modules/.package-lock.json" ] ||
     [ "$root/$dir/package-lock.json" -nt "$root/$dir/node_modules/.package-lock.json" ]; then
    echo "npm ci in $dir"
    (cd "$root/$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
done
