#!/usr/bin/env bash
# Builds everything and the Debian package build/kx48r21_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
cpack -G DEB
