#!/usr/bin/env bash
# --time in the real program, headless: a running player (LEGS_RUN) at
# 0.3, 0.6 and 2.2 seconds gives three different pictures, and the same
# time twice the same picture, byte for byte.
# Usage: time.sh PROGRAM DATA_DIR
set -u
program=$1 data=$2

source "$(dirname "$0")/common.sh"
e2e_begin timeout cmp
fail() { echo "FAIL: $*"; echo "--- stdout:"; cat "$work/out"; echo "--- stderr:"; cat "$work/err"; exit 1; }

# shot NAME TIME: the picture of LEGS_RUN at TIME as $work/NAME.png.
shot() {
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" --data "$data" --legs LEGS_RUN \
    --time "$2" --size 320x240 --screenshot "$1.png" --frames 3) >"$work/out" 2>"$work/err"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "--time $2: status $rc"
  [ -s "$work/$1.png" ] || fail "--time $2: no picture"
}

shot a 0.3
shot b 0.6
shot c 2.2
shot again 0.3
cmp -s "$work/a.png" "$work/again.png" || fail "--time 0.3 twice gave two pictures"
for pair in "a b" "a c" "b c"; do
  read -r one two <<<"$pair"
  ! cmp -s "$work/$one.png" "$work/$two.png" || fail "--time: $one.png and $two.png are the same picture"
done
echo "PASS: --time 0.3, 0.6 and 2.2 of a running player: three pictures; 0.3 again: the same"
