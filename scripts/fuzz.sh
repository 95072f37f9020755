#!/usr/bin/env bash
# Builds the fuzz targets into ./build-fuzz (clang, ASan, UBSan) and runs each
# for SECONDS (default 60) from its seeds in fuzz/corpus. Fails on the first
# crash, sanitizer report or broken property; the input is kept in
# build-fuzz/artifacts. FUZZ_TARGETS="fuzz_settings fuzz_job" runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler cache entries keyed by paths relative to the checkout, so a fresh
# clone elsewhere reuses what an earlier build compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
SECONDS_EACH="${1:-60}"
ROOT="$PWD"
BUILD="$ROOT/build-fuzz"
command -v "${FUZZ_CXX:-clang++-14}" >/dev/null || bash scripts/setup.sh

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_FUZZ=ON \
  -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++-14}" >/dev/null
cmake --build "$BUILD" --target fuzzers --parallel "$(nproc)"

# Reader inputs go through files: keep them in memory where the system allows.
SCRATCH="$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/kxfuzz.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
export TMPDIR="$SCRATCH"
# Leaks are reported too; a slow input counts as a fault after 10 s.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$BUILD/artifacts"

# Every target in fuzz/ is built and run: one left out of the list or without seeds fails here.
for src in fuzz/fuzz_*.cpp; do
  t="$(basename "$src" .cpp)"
  grep -qx "$t" "$BUILD/fuzz/fuzz_targets.txt" || { echo "$t is not built: add it to fuzz/CMakeLists.txt" >&2; exit 1; }
  [ -d "fuzz/corpus/${t#fuzz_}" ] || { echo "$t has no seeds in fuzz/corpus/${t#fuzz_}" >&2; exit 1; }
done
targets="${FUZZ_TARGETS:-$(cat "$BUILD/fuzz/fuzz_targets.txt")}"
for target in $targets; do
  seeds="$ROOT/fuzz/corpus/${target#fuzz_}"
  # New inputs go to the build folder; the seeds in the tree stay as they are.
  work="$BUILD/corpus/$target"
  mkdir -p "$work"
  echo "== $target: ${SECONDS_EACH} s"
  "$BUILD/fuzz/$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$BUILD/artifacts/$target-" "$work" "$seeds" 2>"$BUILD/$target.log" \
    || { tail -n 60 "$BUILD/$target.log"; echo "$target failed: see $BUILD/$target.log" >&2; exit 1; }
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$BUILD/$target.log" | sed 's/^/   /'
  grep -E "^Done|cov:" "$BUILD/$target.log" | tail -n 1 | sed 's/^/   /'
done
echo "fuzzing: no fault in ${SECONDS_EACH} s per target"
