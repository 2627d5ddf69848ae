#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev
  libcairo2-dev libdxflib-dev libassimp-dev
  clang libclang-rt-14-dev
  fonts-dejavu-core
)
# The browser host (`qelvane serve`) and its browser tests: the HTTP library, Chromium for
# Playwright, node and npm for the page's three.js and the tests' playwright-core.
test_packages=(libcpp-httplib-dev chromium nodejs)
command -v npm >/dev/null 2>&1 || test_packages+=(npm)
packages+=("${test_packages[@]}")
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
# for the browser tests (it drives the Chromium above; it downloads no browser).
root="$(cd "$(dirname "$0")/.." && pwd)"
for dir in web tests/web; do
  if [ ! -f "$root/$dir/node_modules/.package-lock.json" ] ||
     [ "$root/$dir/package-lock.json" -nt "$root/$dir/node_modules/.package-lock.json" ]; then
    echo "npm ci in $dir"
    (cd "$root/$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
done
