#!/usr/bin/env bash
# Installs, builds and starts the configurator.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./build/bin/kx48r21
