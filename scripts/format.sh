#!/usr/bin/env bash
# Formats the C++ sources with .clang-format (src, tests, bench, fuzz, packaging).
#   scripts/format.sh            rewrites the files that differ
#   scripts/format.sh --check    lists them and fails, changing nothing
#   scripts/format.sh [--check] FILE...   only those files
# CLANG_FORMAT picks the program (default clang-format-14: other versions
# format a few constructs differently).
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT="${CLANG_FORMAT:-clang-format-14}"
command -v "$CLANG_FORMAT" >/dev/null || { echo "$CLANG_FORMAT not found (Debian: clang-format-14)" >&2; exit 2; }

check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  # Tracked and new files alike; build folders and generated files are ignored by git.
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
    'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
    'fuzz/*.cpp' 'fuzz/*.h' 'packaging/*.cpp' 'packaging/*.h' | sort -u)
fi
[ ${#files[@]} -gt 0 ] || exit 0

if [ $check = 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$CLANG_FORMAT" -i --style=file
  exit 0
fi

# One warning per file that differs; its name is what is listed. (One process
# at a time: parallel ones would interleave their lines.)
listed="$(printf '%s\0' "${files[@]}" | xargs -0 -n 100 \
  "$CLANG_FORMAT" --style=file --dry-run --ferror-limit=1 2>&1 \
  | sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)"
if [ -n "$listed" ]; then
  echo "$listed"
  echo "the files above are not formatted: run scripts/format.sh" >&2
  exit 1
fi
