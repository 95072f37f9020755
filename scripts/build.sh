#!/usr/bin/env bash
# Configures and builds everything into ./build (the program folder is build/bin).
# Arguments are passed to the configure step, e.g. -DKX_WERROR=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler cache entries keyed by paths relative to the checkout, so a fresh
# clone elsewhere reuses what an earlier build compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build --parallel "$(nproc)"
