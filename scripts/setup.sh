#!/usr/bin/env bash
# Installs the Debian packages flnx needs (idempotent), then configures and builds.
#   scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
shift || true

packages=(
  build-essential cmake pkg-config ninja-build
  libxml2-dev libxslt1-dev libssl-dev libcurl4-openssl-dev rapidjson-dev
  libminizip-dev zlib1g-dev libqrencode-dev libjpeg62-turbo-dev
  libgtest-dev libbenchmark-dev
  libxml2-utils xsltproc openssl python3 python3-lxml python3-cryptography python3-aiosmtpd
  qrencode zbar-tools libjpeg-turbo-progs xmlsec1 zip unzip
  dpkg-dev file
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  [ -n "$p" ] || continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build"
