#!/usr/bin/env bash
# Runs the installed programs from a prefix they cannot write, for a user with
# an empty home: the configurator must lay out its folders in the user's data
# and config folders, the command-line tool build a configuration there, the
# updater look for its job there, and nothing may change under the prefix.
# Root ignores permission bits, so as root the prefix is made read-only with a
# bind mount in a mount namespace of our own (when the system allows one).
set -euo pipefail
build=$1
golden=$2
if [ "$(id -u)" = 0 ] && [ -z "${KX_OWN_MOUNTS:-}" ] && unshare -m true 2>/dev/null; then
    KX_OWN_MOUNTS=1 exec unshare -m bash "$0" "$@"
fi

work=$(mktemp -d)
prefix=$work/prefix
mounted=()
pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    for m in "${mounted[@]}"; do umount "$m" 2>/dev/null || true; done
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

read_only() {
    chmod -R a-w "$1"
    if [ -n "${KX_OWN_MOUNTS:-}" ] && mount --bind "$1" "$1" 2>/dev/null; then
        mounted+=("$1")
        mount -o remount,bind,ro "$1" "$1" 2>/dev/null || true
    fi
    if touch "$1/.probe" 2>/dev/null; then
        rm -f "$1/.probe"
        echo "note: $1 stays writable for this user; only the install's shared folder marks it"
    fi
}

cmake --install "$build" --prefix "$prefix" >/dev/null
read_only "$prefix"
listing() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }
before=$(listing "$prefix")

export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME"
data=$HOME/.local/share/kx48r21
config=$HOME/.config/kx48r21

# The configurator runs until it is stopped; its folders appear at start.
"$prefix/bin/kx48r21" >"$work/gui.log" 2>&1 &
pid=$!
for _ in $(seq 300); do
    [ -d "$data/PROJECTS" ] && [ -d "$data/LANGUAGE" ] && [ -d "$data/MASTER" ] && [ -d "$config" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null || fail "the configurator ended at start: $(cat "$work/gui.log")"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
for folder in "$data/PROJECTS" "$data/LANGUAGE" "$data/MASTER" "$config"; do
    [ -d "$folder" ] || fail "no folder $folder after start"
done

# A configuration in the user's data folder, built by the installed tool. The
# golden files hold values their editors refuse, so nothing is built from them.
project=$data/PROJECTS/Site
mkdir -p "$project"
cp "$golden/ParGen.xml" "$golden/LoRaWAN_Gateway.xml" "$project/"
if "$prefix/bin/kx48r21-cli" build "$project" 2>/dev/null; then fail "kx48r21-cli built a refused project"; fi
[ ! -e "$project/bin/bank1.bin" ] || fail "bank1.bin written for a refused project"
rm "$project/ParGen.xml" "$project/LoRaWAN_Gateway.xml"
# Set Communication saved with its defaults, no devices yet.
echo '<Par_Gen/>' > "$project/ParGen.xml"
"$prefix/bin/kx48r21-cli" build "$project" || fail "kx48r21-cli build failed"
[ "$(stat -c %s "$project/bin/bank1.bin")" = 2048 ] || fail "bank1.bin is not 2048 bytes"
[ -s "$project/bin/bank2.bin" ] || fail "bank2.bin is empty"

# The updater looks for the job where the configurator writes it.
expect_job_in() {
    local out rc=0
    out=$("$1" --no-window 2>&1) || rc=$?
    [ "$rc" = 1 ] || fail "$1 without a job ended with $rc: $out"
    grep -qF "$2/Ethernet_Update.xml" <<<"$out" || fail "$1 did not look for $2/Ethernet_Update.xml: $out"
}
expect_job_in "$prefix/bin/Ethernet_Update" "$data"

[ "$(listing "$prefix")" = "$before" ] || fail "the prefix changed: $(diff <(echo "$before") <(listing "$prefix"))"

# Only the programs, copied to a folder they cannot write: installed as well.
loose=$work/loose
mkdir -p "$loose"
cp "$prefix/bin/Ethernet_Update" "$loose/"
read_only "$loose"
if touch "$loose/.probe" 2>/dev/null; then
    echo "note: cannot make a folder read-only here; the loose-program case is left out"
else
    expect_job_in "$loose/Ethernet_Update" "$data"
fi
echo "installed run ok"
