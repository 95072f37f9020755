#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  g++ cmake ninja-build ccache pkg-config \
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libpugixml-dev \
  libbenchmark-dev libcsv-dev libuchardet-dev zlib1g-dev iproute2 \
  dpkg-dev desktop-file-utils appstream \
  clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14 >/dev/null
