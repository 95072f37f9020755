#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder and checks its
# control fields and that it holds exactly the files of an install.
set -euo pipefail
build=$1
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps missing (dpkg-dev): no package"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/out/kx48r21_*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || fail "expected one kx48r21_*.deb, found: $(ls "$work/out")"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kx48r21 ] || fail "Package: $(field Package)"
[ "$(field Section)" = electronics ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Version)" ] || fail "no Version"
description=$(field Description)
[ "$(wc -l <<<"$description")" -gt 1 ] || fail "no long description"
awk 'length > 80 { exit 1 }' <<<"$description" || fail "description lines over 80 characters"
# Found by dpkg-shlibdeps, and the window-system plugins it cannot see.
depends=$(field Depends)
for package in libqt6widgets6 libqt6network6 libpugixml1v5 qt6-qpa-plugins; do
    grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# The same files as an install into /usr.
DESTDIR=$work/dest cmake --install "$build" --prefix /usr >/dev/null
diff <(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||; s|/$||' | grep . | sort) \
     <(cd "$work/dest" && find . -mindepth 1 | sed 's|^\./||' | sort) >"$work/diff" ||
    fail "package and install differ: $(cat "$work/diff")"
echo "package ok: $(basename "$deb")"
