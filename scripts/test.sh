#!/usr/bin/env bash
# Installs, builds and runs every test. Warnings fail the build here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DKX_WERROR=ON
cd build
ctest --output-on-failure --timeout 600 -j "$(nproc)"
