#!/usr/bin/env bash
# Packs opened as a desktop opens files. Bare on the command line,
# headless: packs that all came bare show their first player (the picture
# of --pack ... --player NAME; robot's unlike the data folder's player that
# --pack alone shows), with its first skin where it has no "default"; a
# pack without players shows the data folder's, and says so. Dropped on the
# real program's window under Xvfb, as a file manager drops them (the X
# drag-and-drop protocol, played by x11_drop): the example packs' folder
# shows its first player, the very picture of --pack game --player kelvarin
# (F12 of both); a player's .md3 shows that player; a .txt changes nothing
# and says so; two files dropped at once open one after the other; a pack
# whose player is broken tells the failure as a failed reload does (its
# line on stderr and in the caption, no message box) and the player stays.
# Usage: open.sh PROGRAM X11_DROP DATA_DIR WEAPON_DIR SOURCE_DIR
set -u
program=$1 dropper=$2 data=$3 weapon=$4 source=$5

source "$(dirname "$0")/common.sh"
e2e_begin timeout Xvfb xdotool xwininfo zip convert cmp
fail() { echo "FAIL: $*"; echo "--- program stdout:"; cat "$work"/*.out 2>/dev/null; echo "--- stderr:"; cat "$work"/*.err 2>/dev/null; exit 1; }

bash "$source/scripts/make-packs" "$data" "$work/game" "$weapon" >/dev/null || fail "make-packs"
mkdir -p "$work/mine" "$work/broken/models/players/broken"
cp "$data"/md3/* "$work/mine/"
cp "$data"/md3/* "$work/broken/models/players/broken/"
head -c 120 "$data/md3/upper.md3" >"$work/broken/models/players/broken/upper.md3"
(cd "$work/broken" && zip -qr ../broken.pk3 models) || fail "zip failed"
echo "a note" >"$work/notes.txt"
# A pack of a player without a "default" skin, its torso recoloured.
robot=$work/robot/models/players/robot
mkdir -p "$robot"
for file in "$data"/md3/*; do
  name=$(basename "$file")
  cp "$file" "$robot/${name/_default.skin/_blue.skin}"
done
convert "$data/md3/torso.jpg" -modulate 100,100,160 "$robot/torso.jpg" || fail "convert failed"
(cd "$work/robot" && zip -qr ../robot.pk3 models) || fail "zip failed"

# --- bare packs on the command line, headless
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

# start NAME ARGS...: the program in a folder of its own ($work/NAME, where
# F12 writes), its output in $work/NAME.out and .err; sets pid and win.
start() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  (cd "$work/$name" && exec "$program" --data "$data" --time 0 --size 320x240 "$@") >"$work/$name.out" 2>"$work/$name.err" &
  pid=$!
  wait_window
  for _ in $(seq 100); do [[ $(xdotool getwindowname "$win") =~ fps\]$ ]] && break; sleep 0.1; done
  current=$name
}
# said LINE: waits up to 10 s for the line on the program's stdout.
said() {
  for _ in $(seq 100); do grep -qxF -- "$1" "$work/$current.out" && return 0; sleep 0.1; done
  fail "no line \"$1\" on stdout"
}
drop() { "$dropper" "$win" "$@" || fail "x11_drop $*"; }
f12() {  # f12 N: F12's picture, kelvarin-000N.png
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key F12
  said "screenshot: kelvarin-000$1.png"
}
close() {
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=
}

# --- dropped on the window: the picture of the option, then the same by a drop
start_x_server
start option --pack "$work/game" --player kelvarin --look seed
f12 1
close
start dropped
f12 1
drop "$work/game"
said "opened: $work/game"
said "player: kelvarin (the first of the pack)"
sleep 0.3
f12 2
cmp -s "$work/option/kelvarin-0001.png" "$work/dropped/kelvarin-0002.png" ||
  fail "the dropped game shows another picture than --pack game --player kelvarin"
! cmp -s "$work/dropped/kelvarin-0001.png" "$work/dropped/kelvarin-0002.png" || fail "the drop changed nothing on screen"
echo "PASS: the folder game dropped shows kelvarin, the picture of --pack game --player kelvarin"

# --- a player's model, a note, two at once
drop "$work/mine/head.md3"
said "opened: $work/mine/head.md3"
said "player: models/players/mine/"
drop "$work/notes.txt"
said "not opened: \"$work/notes.txt\" is no .pk3, .md3 or folder"
drop "$work/game/pak1-patch.pk3" "$work/game/pak0.pk3"
said "player: models/players/mine/ (the pack holds no player)"
said "opened: $work/game/pak0.pk3"
for _ in $(seq 100); do
  [ "$(grep -cxF "player: kelvarin (the first of the pack)" "$work/dropped.out")" -eq 2 ] && break
  sleep 0.1
done
[ "$(tail -n 1 "$work/dropped.out")" = "player: kelvarin (the first of the pack)" ] ||
  fail "the second of two files dropped at once did not open last"
[ -z "$(grep -v -e '^opened: ' -e '^player: ' -e '^not opened: ' -e '^screenshot: ' "$work/dropped.out")" ] ||
  fail "lines of another kind on stdout"
echo "PASS: an .md3 opens its player, a .txt says it cannot be opened, two files dropped at once open in their order"

# --- a broken player: told as a failed reload is, the player stays
drop "$work/broken.pk3"
said "open: $work/broken.pk3 failed, the player stays as it was"
grep -q "models/players/broken/upper.md3" "$work/dropped.err" || fail "the failure does not name the broken file"
caption=
for _ in $(seq 100); do
  caption=$(xdotool getwindowname "$win")
  [[ $caption == *" - reload failed: "*models/players/broken/upper.md3* ]] && break
  sleep 0.1
done
[[ $caption == *" - reload failed: "*models/players/broken/upper.md3* ]] ||
  fail "the caption does not say why the drop failed: $caption"
sleep 0.5
[ -z "$(xwininfo -root -tree | awk '/"kelvarin": \(\)/ {print $1}')" ] || fail "a message box opened for the broken player"
kill -0 "$pid" 2>/dev/null || fail "the program ended after the failure"
drop "$work/mine"
said "opened: $work/mine"
for _ in $(seq 100); do
  caption=$(xdotool getwindowname "$win")
  [[ $caption != *"reload failed"* ]] && break
  sleep 0.1
done
[[ $caption != *"reload failed"* ]] || fail "the caption still tells the failure after a drop that worked: $caption"
close
echo "PASS: a broken player's pack tells the failure in the caption without a box, and the program goes on"
