#!/usr/bin/env bash
# Packs opened as a desktop opens files, bare on the command line,
# headless: packs that all came bare show their first player (the picture
# of --pack ... --player NAME; robot's unlike the data folder's player that
# --pack alone shows), with its first skin where it has no "default"; a
# pack without players shows the data folder's, and says so.
# Usage: open.sh PROGRAM DATA_DIR WEAPON_DIR SOURCE_DIR
set -u
program=$1 data=$2 weapon=$3 source=$4

source "$(dirname "$0")/common.sh"
e2e_begin timeout zip convert cmp
fail() { echo "FAIL: $*"; echo "--- program stdout:"; cat "$work"/*.out 2>/dev/null; echo "--- stderr:"; cat "$work"/*.err 2>/dev/null; exit 1; }

bash "$source/scripts/make-packs" "$data" "$work/game" "$weapon" >/dev/null || fail "make-packs"
# A pack of a player without a "default" skin, its torso recoloured.
robot=$work/robot/models/players/robot
mkdir -p "$robot"
for file in "$data"/md3/*; do
  name=$(basename "$file")
  cp "$file" "$robot/${name/_default.skin/_blue.skin}"
done
convert "$data/md3/torso.jpg" -modulate 100,100,160 "$robot/torso.jpg" || fail "convert failed"
(cd "$work/robot" && zip -qr ../robot.pk3 models) || fail "zip failed"

# run NAME ARGS...: a still picture with ARGS as $work/NAME.png, stdout in $work/NAME.out.
run() {
  local name=$1
  shift
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" --data "$data" \
    --time 0 --size 320x240 --frames 3 --screenshot "$name.png" "$@") >"$work/$name.out" 2>"$work/$name.err"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "$*: status $rc"
}
same() { cmp -s "$work/$1.png" "$work/$2.png"; }
for case in "both|game/pak0.pk3 game/pak1-patch.pk3 --look seed|--pack game/pak0.pk3 --pack game/pak1-patch.pk3 --look seed|kelvarin|packs" \
            "folder|game|--pack game|kelvarin|pack" \
            "robot|robot.pk3|--pack robot.pk3|robot|pack"; do
  IFS='|' read -r name bare option player packs <<<"$case"
  # shellcheck disable=SC2086  # the arguments, split on purpose
  run "$name-bare" $bare
  # shellcheck disable=SC2086
  run "$name-named" $option --player "$player"
  # shellcheck disable=SC2086
  run "$name-option" $option
  same "$name-bare" "$name-named" || fail "$bare shows another picture than $option --player $player"
  # Only robot looks unlike the data folder's player, which wears
  # kelvarin's images from the packs.
  [ "$name" != robot ] || ! same "$name-bare" "$name-option" || fail "$bare shows the picture of $option alone"
  [ "$(head -n 1 "$work/$name-bare.out")" = "player: $player (the first of the $packs)" ] || fail "$bare: no player line"
  [ ! -s "$work/$name-option.out" ] || fail "$option says something: $(cat "$work/$name-option.out")"
done
[ "$(sed -n 2p "$work/robot-bare.out")" = 'skin: blue (the player has no "default" skin)' ] || fail "robot.pk3: no skin line"
run none-bare game/pak1-patch.pk3
run none-option --pack game/pak1-patch.pk3
same none-bare none-option || fail "a bare pack without players shows another picture than --pack alone"
[ "$(cat "$work/none-bare.out")" = "player: md3/ (the pack holds no player)" ] || fail "pak1-patch.pk3: not the line of no player"
echo "PASS: bare packs show their first player (as --player names it), a pack without players the data folder's; --pack alone as before"
