#!/usr/bin/env bash
# Runs Debian's qtractor on the X display in DISPLAY with a dummy JACK server, here where
# there is no ALSA sequencer (/dev/snd/seq): tools/seq_stub stands in for it.
#   scripts/qtractor-session.sh CLAP_DIR [qtractor arguments, e.g. SESSION.qtr]
# CLAP_DIR holds the .clap files qtractor finds (CLAP_PATH).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 CLAP_DIR [qtractor arguments]" >&2; exit 2; }
out=build/qtractor
mkdir -p "$out"
cc -shared -fPIC -O1 -Wall -Wextra -Werror -o "$out/libseqstub.so" tools/seq_stub/SeqStub.c -lasound
server="zen-qtractor-$$"
jackd -n "$server" -d dummy -r 48000 -p 256 >"$out/jackd.log" 2>&1 &
jack=$!
trap 'kill "$jack"' EXIT
sleep 2
JACK_DEFAULT_SERVER="$server" CLAP_PATH="$1" LD_PRELOAD="$PWD/$out/libseqstub.so" qtractor "${@:2}"
