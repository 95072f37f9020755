#!/usr/bin/env bash
# Installs the build with DESTDIR into an empty folder and checks what lands
# where: programs, shipped files, desktop entry, metainfo, icons, man page and
# the command-line completion.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$work/dest cmake --install "$build" --prefix /usr >/dev/null
[ "$(ls -A "$work/dest")" = usr ] || fail "files outside the prefix: $(ls -A "$work/dest")"
root=$work/dest/usr

for program in kx48r21 kx48r21-cli Ethernet_Update kx48r21-gateway-sim; do
    [ -f "$root/bin/$program" ] && [ -x "$root/bin/$program" ] || fail "bin/$program missing or not executable"
done
for file in share/applications/com.tarvex.kx48r21.desktop share/metainfo/com.tarvex.kx48r21.metainfo.xml \
    share/icons/hicolor/scalable/apps/kx48r21.svg share/man/man1/kx48r21-cli.1 \
    share/bash-completion/completions/kx48r21-cli share/kx48r21/LANGUAGE/DefaultFlag.bmp; do
    [ -f "$root/$file" ] || fail "$file missing"
done

# The shipped language files as they are in the sources, English included; no placeholder files.
for file in "$source"/resources/program/LANGUAGE/*.lng "$source"/resources/program/LANGUAGE/*.bmp \
    "$source"/src/core/resources/texts/English.lng; do
    cmp -s "$file" "$root/share/kx48r21/LANGUAGE/$(basename "$file")" || fail "LANGUAGE/$(basename "$file") differs"
done
[ ! -e "$root/share/kx48r21/LANGUAGE/.keep" ] || fail "LANGUAGE/.keep installed"
[ -d "$root/share/kx48r21/MASTER" ] && [ -z "$(ls -A "$root/share/kx48r21/MASTER")" ] || fail "MASTER missing or not empty"

# PNG width and height are the big-endian words at bytes 16 and 20.
for size in 48 256; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/kx48r21.png
    [ -f "$png" ] || fail "${size} px icon missing"
    [ "$(od -An -tx1 -j1 -N3 "$png" | tr -d ' ')" = 504e47 ] || fail "${size} px icon is no PNG"
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "$w $h" = "$size $size" ] || fail "${size} px icon is ${w}x${h}"
done
grep -q '<svg ' "$root/share/icons/hicolor/scalable/apps/kx48r21.svg" || fail "SVG icon has no <svg> element"

grep -qx 'Categories=Development;Engineering;' "$root/share/applications/com.tarvex.kx48r21.desktop" ||
    fail "desktop entry categories"
grep -qx 'Exec=kx48r21' "$root/share/applications/com.tarvex.kx48r21.desktop" || fail "desktop entry command"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/share/applications/com.tarvex.kx48r21.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/share/metainfo/com.tarvex.kx48r21.metainfo.xml" >/dev/null ||
        fail "appstreamcli validate: $(appstreamcli validate --no-net "$root/share/metainfo/com.tarvex.kx48r21.metainfo.xml")"
fi

# The man page lists every command of the tool's usage text.
cli=$root/bin/kx48r21-cli
usage=$("$cli" 2>&1 || true)
man=$root/share/man/man1/kx48r21-cli.1
head -n1 "$man" | grep -q '^\.TH KX48R21\\-CLI 1 ' || fail "man page header: $(head -n1 "$man")"
commands=$(awk -F '  +' '/^  +[a-z]/ { split($2, w, " "); print w[1] }' <<<"$usage")
[ -n "$commands" ] || fail "no commands in the usage text"
for command in $commands; do
    name=$(sed 's/-/\\\\-/g' <<<"$command")
    grep -qE "^\.(B $name|BI \"$name \".*)\$" "$man" || fail "man page lacks the command $command"
done
! grep -q '@KX_' "$man" || fail "man page keeps a placeholder"

# Completion: commands from the usage text, then folders for a *DIR argument and files for others.
complete_words() {
    (
        cd "$work/cwd"
        # shellcheck source=/dev/null
        source "$root/share/bash-completion/completions/kx48r21-cli"
        COMP_WORDS=("$cli" "$@")
        COMP_CWORD=$#
        _kx48r21_cli
        printf '%s\n' "${COMPREPLY[@]}" | sort
    )
}
mkdir -p "$work/cwd/Site"
touch "$work/cwd/notes.lng"
all=$(complete_words "")
for command in lang check build; do
    grep -qx "$command" <<<"$all" || fail "completion lacks $command: $all"
done
[ "$(complete_words b)" = "$(grep '^b' <<<"$all")" ] || fail "completion of 'b': $(complete_words b)"
[ "$(complete_words check "")" = Site ] || fail "check completes $(complete_words check "")"
[ "$(complete_words lang "")" = "$(printf 'Site\nnotes.lng')" ] || fail "lang completes $(complete_words lang "")"
[ -z "$(complete_words build Site "")" ] || fail "build completes a second argument"
echo "install tree ok"
