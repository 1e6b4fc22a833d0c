#!/usr/bin/env bash
# The weapon options of the real program, headless: --list-weapons lists
# the weapons of the packs and ends with status 0; a --weapon the packs
# lack ends with status 2 and one line naming the weapons there are;
# --flash without --weapon is named as having no effect and the program
# goes on; a weapon held, with the keys n, N and f, prints its lines and
# writes its picture; a torso without tag_weapon says so and goes on.
# Usage: weapon.sh PROGRAM DATA_DIR WEAPON_DIR
set -u
program=$1 data=$2 weapon=$3

source "$(dirname "$0")/common.sh"
e2e_begin identify timeout
fail() { echo "FAIL: $*"; echo "--- stdout:"; cat "$work/out"; echo "--- stderr:"; cat "$work/err"; exit 1; }

# run ARGS...: the program in $work on the sample data, without a display;
# sets rc, and stdout and stderr in $work/out and $work/err.
run() {
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" --data "$data" "$@") \
    >"$work/out" 2>"$work/err"
  rc=$?
}

# A pack folder: the sample player and the sample weapon, loose.
mkdir -p "$work/game/models/players/kel"
cp "$data"/md3/* "$work/game/models/players/kel/"
cp -R "$weapon/models" "$weapon/scripts" "$work/game/"
game=$(cd "$work/game" && pwd -P)

run --pack game --list-weapons
[ "$rc" -eq 0 ] || fail "--list-weapons: status $rc"
[ ! -s "$work/err" ] || fail "--list-weapons: messages"
[ "$(cat "$work/out")" = "machinegun  parts: barrel, flash  models: $game" ] || fail "--list-weapons"
run --list-weapons
[ "$rc" -eq 0 ] && [ ! -s "$work/out" ] || fail "--list-weapons without weapons: status $rc"
[ "$(cat "$work/err")" = "kelvarin: no weapon in the data folder or the packs (none has models/weapons2/NAME/NAME.md3)" ] ||
  fail "--list-weapons without weapons"
echo "--list-weapons: the weapon and its parts, status 0"

for args in "--pack game --weapon nosuch" "--weapon machinegun"; do
  # shellcheck disable=SC2086  # the arguments are split on purpose
  run $args --screenshot bad.png
  weapons=machinegun
  [ "$args" = "--weapon machinegun" ] && weapons=none
  [ "$rc" -eq 2 ] || fail "$args: status $rc, not 2"
  [ "$(cat "$work/err")" = "kelvarin: --weapon: no weapon \"${args##* }\" in the data folder and the packs (weapons: $weapons)" ] ||
    fail "$args: the message"
  [ ! -s "$work/out" ] && [ ! -e "$work/bad.png" ] || fail "$args: output or a picture"
done
echo "an unknown --weapon: one line listing the weapons there are, status 2"

run --flash --screenshot flash.png --frames 2
[ "$rc" -eq 0 ] || fail "--flash alone: status $rc"
[ "$(cat "$work/err")" = "kelvarin: --flash has no effect without --weapon" ] || fail "--flash alone is not named"
[ -f "$work/flash.png" ] || fail "--flash alone: no picture"
echo "--flash without --weapon: named, the program goes on"

run --pack game --player kel --weapon MACHINEGUN --keys "fnNNf" --screenshot held.png --frames 2
[ "$rc" -eq 0 ] || fail "a held weapon: status $rc"
[ ! -s "$work/err" ] || fail "a held weapon: messages"
printf '%s\n' "flash: on" "weapon: none" "weapon: machinegun" "weapon: none" "flash: off" |
  cmp -s - "$work/out" || fail "the keys' lines"
[ "$(identify -format '%w x %h' "$work/held.png")" = "808 x 634" ] || fail "no picture of the held weapon"
echo "a held weapon and the keys n, N, f: their lines, the picture"

# The torso without tag_weapon: the sample player's upper.md3 with the
# tag's name changed (it is the second tag of every frame).
cp -R "$work/game/models/players/kel" "$work/game/models/players/notag"
sed -i 's/tag_weapon/tag_wrench/g' "$work/game/models/players/notag/upper.md3"
run --pack game --player notag --weapon machinegun --screenshot notag.png --frames 2
[ "$rc" -eq 0 ] || fail "a torso without tag_weapon: status $rc"
[ "$(cat "$work/out")" = "weapon: machinegun is not drawn, the torso has no tag_weapon" ] || fail "no line for tag_weapon"
[ -f "$work/notag.png" ] || fail "a torso without tag_weapon: no picture"
echo "a torso without tag_weapon: one line, the program goes on"
echo "PASS"
