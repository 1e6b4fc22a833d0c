#!/usr/bin/env bash
# How the real program ends when something is wrong: a bad command line
# stops it with status 2 and one line before anything starts; an option
# without effect is named and the program goes on; a screenshot run whose
# start-up showed a message still writes its picture and ends with status
# 1, also on a display, where it shows no message box; on a display without
# GLX, where no window can be made, it shows the message once and ends with
# status 1 instead of waiting for ever.
# Usage: failures.sh PROGRAM DATA_DIR
set -u
program=$1 data=$2

source "$(dirname "$0")/common.sh"
e2e_begin Xvfb xdotool xwininfo identify timeout
fail() { echo "FAIL: $*"; echo "--- program stderr:"; cat "$work/err" 2>/dev/null; exit 1; }

# run ARGS...: runs the program without a display in $work, bounded in time;
# sets rc, and the lines of stderr in $work/err.
run() {
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" "$@") >"$work/out" 2>"$work/err"
  rc=$?
}
lines() { wc -l <"$work/err" | tr -d ' '; }
# on_display XVFB_OPTIONS ARGS...: runs the program in $work on a display of
# its own; a message box that it shows is closed with Return after it
# appeared (within 15 s), and counted in $work/boxes. Sets rc.
cat >"$work/close-box.sh" <<'SCRIPT'
"$@" &
pid=$!
for _ in $(seq 75); do
  box=$(xwininfo -root -tree | awk '/"kelvarin": \(\)/ {print $1}')
  if [ -n "$box" ]; then
    echo box >>boxes
    xdotool windowfocus "$box" key Return
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
wait "$pid"
SCRIPT
on_display() {
  local screen=$1
  shift
  rm -f "$work/boxes"
  # shellcheck disable=SC2086  # the server options are split on purpose
  start_x_server $screen -screen 0 1280x1024x24
  (cd "$work" && exec timeout 60 bash close-box.sh "$program" "$@") >"$work/out" 2>"$work/err"
  rc=$?
  stop_x_server
}
boxes() { [ -f "$work/boxes" ] && wc -l <"$work/boxes" | tr -d ' ' || echo 0; }

# --- a bad command line: status 2, one line naming the option, nothing drawn
mkdir -p "$work/pics" "$work/game"
echo notes >"$work/notes.txt"
while IFS='|' read -r expected args; do
  # shellcheck disable=SC2086  # the arguments are split on purpose
  run --screenshot pics/bad.png $args
  [ "$rc" -eq 2 ] || fail "kelvarin $args: status $rc, not 2"
  [ "$(lines)" -eq 1 ] || fail "kelvarin $args: $(lines) lines on stderr"
  [ "$(cat "$work/err")" = "$expected" ] || fail "kelvarin $args: '$(cat "$work/err")'"
  [ ! -e "$work/pics/bad.png" ] || fail "kelvarin $args: a picture was written"
  [ ! -s "$work/out" ] || fail "kelvarin $args: output on stdout"
done <<'CASES'
kelvarin: --legs: unknown animation "LEGS_FLY"|--legs LEGS_FLY
kelvarin: --torso: row 25 is out of range (0 to 24)|--torso=25
kelvarin: --legs: TORSO_STAND (row 11) is a torso animation|--legs torso_stand
kelvarin: --size: "800x" is not two numbers WIDTHxHEIGHT, e.g. 808x634|--size 800x
kelvarin: --size: "0x600": width and height must be 1 to 8192|--size=0x600
kelvarin: --frames: "0" is no positive number|--frames 0
kelvarin: --data: the folder "missing" does not exist|--data missing
kelvarin: --player: the folder "missing" does not exist|--player=missing
kelvarin: --screenshot: given twice|--screenshot pics/other.png
kelvarin: --verbose: given twice|-v --verbose
kelvarin: --pack: "missing.pk3" does not exist|--pack missing.pk3
kelvarin: --pack: "notes.txt" is neither a folder nor a .pk3/.zip archive|--pack game --pack=notes.txt
kelvarin: --lod: "3" is not 0, 1 or 2|--lod 3
kelvarin: --look: "plain" is not seed or game|--look plain
kelvarin: --look: "Game" is not seed or game|--look=Game
kelvarin: --time: "-1" is no number of seconds from 0 to 1e6|--time -1
kelvarin: --time: "1e7" is no number of seconds from 0 to 1e6|--time=1e7
kelvarin: --time: "nan" is no number of seconds from 0 to 1e6|--time nan
kelvarin: --player: no player "nobody" in the data folder and the packs (no models/players/nobody/)|--pack game --player nobody
CASES
for args in "--screenshot=a.jpg" "--screenshot missing/a.png"; do
  # shellcheck disable=SC2086
  (cd "$work" && env -u DISPLAY timeout 60 "$program" $args) 2>"$work/err"
  rc=$?
  [ "$rc" -eq 2 ] && [ "$(lines)" -eq 1 ] && grep -q '^kelvarin: --screenshot: ' "$work/err" ||
    fail "kelvarin $args: status $rc"
done
# a chosen player or skin that is not there, found once the data is known
for args in "--player game" "--skin nosuch"; do
  # shellcheck disable=SC2086
  run --data "$data" --screenshot pics/bad.png $args
  [ "$rc" -eq 2 ] && [ "$(lines)" -eq 1 ] && [ ! -e "$work/pics/bad.png" ] || fail "kelvarin $args: status $rc"
done
grep -qx 'kelvarin: --skin: the player has no skin "nosuch" (skins: default)' "$work/err" || fail "--skin nosuch"
# an unknown option adds the usage line
run --bogus
[ "$rc" -eq 2 ] && [ "$(lines)" -eq 2 ] || fail "--bogus: status $rc, $(lines) lines"
grep -qx 'kelvarin: unknown option "--bogus"' "$work/err" && grep -q '^usage: kelvarin ' "$work/err" ||
  fail "--bogus: no message and usage line"
echo "bad command lines: status 2, one line each"

# --- an option without effect is named, and the program goes on (to the
# missing display here)
run --frames 5
grep -qx 'kelvarin: --frames has no effect without --screenshot or --turntable' "$work/err" || fail "--frames alone is not named"
grep -q 'no display available' "$work/err" || fail "the program did not go on after the note"
[ "$rc" -eq 1 ] || fail "without a display: status $rc"

# --- -h and --version
run -h
[ "$rc" -eq 0 ] && grep -q -- '--option=value' "$work/out" && grep -q -- '-v, --verbose' "$work/out" || fail "-h"

# --- a good screenshot run ends with status 0
run --data "$data" --screenshot pics/good.png --frames 3
[ "$rc" -eq 0 ] || fail "a good screenshot run: status $rc"
[ ! -s "$work/err" ] || fail "a good screenshot run gave messages"
[ "$(identify -format '%w x %h' "$work/pics/good.png")" = "808 x 634" ] || fail "no picture of the good run"

# --- Escape among the keys closes the window before the picture: status 1
run --data "$data" --screenshot pics/closed.png --keys "r$(printf '\033')"
[ "$rc" -eq 1 ] && [ "$(lines)" -eq 1 ] && grep -q '^kelvarin: no picture: the window was closed' "$work/err" ||
  fail "a screenshot run closed by Escape: status $rc"
[ ! -e "$work/pics/closed.png" ] || fail "a screenshot run closed by Escape wrote a picture"

# --- a forged lower.md3: the message, the picture, and status 1
cp -r "$data"/. "$work/forged/"
printf '\xff\xff\xff\x7f' | dd of="$work/forged/md3/lower.md3" bs=1 seek=76 conv=notrunc 2>/dev/null
run --data forged --screenshot pics/forged.png --frames 3
[ "$rc" -eq 1 ] || fail "the forged model's screenshot run: status $rc, not 1"
[ "$(grep -c 'Versuch hinter dem Dateiende zu lesen' "$work/err")" -eq 1 ] || fail "the message is not shown once"
[ "$(identify -format '%w x %h' "$work/pics/forged.png")" = "808 x 634" ] || fail "no picture of the forged run"
# the same on a display, where a message box could be shown: a batch run
# shows none, so it ends at once instead of waiting for someone to close it
on_display "" --data forged --screenshot pics/forged-x.png --frames 3
[ "$(boxes)" -eq 0 ] || fail "the forged model's screenshot run on a display showed a message box"
[ "$rc" -eq 1 ] || fail "the forged model's screenshot run on a display: status $rc, not 1"
[ "$(grep -c 'Versuch hinter dem Dateiende zu lesen' "$work/err")" -eq 1 ] || fail "on a display: the message is not shown once"
[ -f "$work/pics/forged-x.png" ] || fail "no picture of the forged run on a display"
echo "screenshot runs: status 0 when clean, 1 with a message (and the picture)"

# --- a pack folder: its players listed, one of them shown; a player without
# a "default" skin wears its first
players="$work/game/models/players"
mkdir -p "$players/kel" "$players/solo"
cp "$data"/md3/* "$players/kel/"
cp "$data"/md3/*.md3 "$data"/md3/*.jpg "$data"/md3/*.tga "$data"/md3/animation.cfg "$players/solo/"
for part in lower upper head; do cp "$data/md3/${part}_default.skin" "$players/solo/${part}_blue.skin"; done
game=$(cd "$work/game" && pwd -P)
run --pack game --list-players
[ "$rc" -eq 0 ] || fail "--list-players: status $rc"
[ ! -s "$work/err" ] || fail "--list-players: messages"
printf 'kel  skins: default  models: %s  levels: 0\nsolo  skins: blue  models: %s  levels: 0\n' "$game" "$game" |
  cmp -s - "$work/out" || fail "--list-players: '$(cat "$work/out")'"
run --data "$data" --pack game --player solo --screenshot pics/solo.png --frames 2
[ "$rc" -eq 0 ] || fail "a player of the pack: status $rc"
[ ! -s "$work/err" ] || fail "a player of the pack: messages"
[ "$(cat "$work/out")" = 'skin: blue (the player has no "default" skin)' ] || fail "no default skin: '$(cat "$work/out")'"
[ "$(identify -format '%w x %h' "$work/pics/solo.png")" = "808 x 634" ] || fail "no picture of the pack's player"
echo "packs: listed, a player of them shown"

# --- a display without GLX: no window can be made. The message shows once,
# in a window also in a message box, which someone closes; a screenshot run
# shows no box and ends by itself.
for mode in window screenshot; do
  args=(--data "$data")
  [ "$mode" = screenshot ] && args+=(--screenshot "$work/pics/noglx.png")
  on_display "-extension GLX" "${args[@]}"
  [ "$rc" -ne 124 ] || fail "$mode without GLX: still running after 60 s"
  [ "$rc" -eq 1 ] || fail "$mode without GLX: status $rc, not 1"
  expected_boxes=1
  [ "$mode" = screenshot ] && expected_boxes=0
  [ "$(boxes)" -eq "$expected_boxes" ] || fail "$mode without GLX: $(boxes) message boxes, not $expected_boxes"
  shown=$(grep -c 'Systemfehler: Das Fenster kann nicht erzeugt werden' "$work/err")
  [ "$shown" -eq 1 ] || fail "$mode without GLX: the message is shown $shown times"
  grep -v -e 'Systemfehler' -e '^XIO:' -e '^ *after [0-9]* requests' "$work/err" | grep -q . &&
    fail "$mode without GLX: more on stderr than the message"
  [ ! -e "$work/pics/noglx.png" ] || fail "$mode without GLX: a picture"
done
echo "without GLX: the message once (in a box only in a window), status 1"
echo "PASS"
