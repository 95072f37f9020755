#!/usr/bin/env bash
# Runs clang-tidy-14 with .clang-tidy on the C++ sources of src, tests and bench
# (or on the files given) with the compile commands of ./build, which is
# configured when missing. Prints each finding once and fails when there is one.
# It is slow (seconds per file): give the files you changed.
#   scripts/tidy.sh [FILE...]
# CLANG_TIDY picks the program (default clang-tidy-14).
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_TIDY="${CLANG_TIDY:-clang-tidy-14}"
command -v "$CLANG_TIDY" >/dev/null || { echo "$CLANG_TIDY not found (Debian: clang-tidy-14)" >&2; exit 2; }

if [ ! -f build/compile_commands.json ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Tests include the files moc writes; the *_autogen targets write them.
mapfile -t autogen < <(ninja -C build -t targets all | sed -n 's/^\([A-Za-z0-9_.-]*_autogen\): phony$/\1/p')
[ ${#autogen[@]} -eq 0 ] || cmake --build build --target "${autogen[@]}" >/dev/null

if [ $# -gt 0 ]; then
  files=("$@")
else
  # Only files the normal build compiles: the fuzz targets need the fuzzing build.
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'src/*.cpp' 'tests/*.cpp' 'bench/*.cpp' \
    | while read -r f; do grep -qF "\"file\": \"$PWD/$f\"" build/compile_commands.json && echo "$f"; done)
fi
[ ${#files[@]} -gt 0 ] || exit 0

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# One output file per source, so that parallel runs do not mix their lines.
# Headers of this tree only: moc's output in the build folder is not ours.
filter="^$PWD/(src|tests|bench|fuzz)/"
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -I{} sh -c \
  '"$1" -p build --quiet --header-filter="$4" "$2" >"$3/$(echo "$2" | tr / _).log" 2>&1 || true' \
  _ "$CLANG_TIDY" {} "$out" "$filter"

# A header's finding shows in every file that includes it: each is printed once.
found="$(cat "$out"/*.log | grep -E '^[^ ].*: (warning|error): ' | sort -u || true)"
if [ -n "$found" ]; then
  echo "$found"
  echo "clang-tidy: $(echo "$found" | wc -l) finding(s)" >&2
  exit 1
fi
echo "clang-tidy: no findings in ${#files[@]} file(s)"
