#!/usr/bin/env bash
# A view that comes out the same every time, in the real program, headless:
# the numbers of the camera line that z prints and the heading that h
# prints, given back as --camera and --turn, give the same picture byte for
# byte; --turn 0 is the program's own picture, another turn another one;
# --backdrop shows the player alone before its colour. And bare paths, as a
# file manager hands them over: a .pk3 (any case) and a folder open as
# --pack, an .md3 and a player's folder as --player; a .pk3 that is not
# there, an .md3 of no player and a file of another kind end with status 2
# and one line.
# Usage: view.sh PROGRAM DATA_DIR WEAPON_DIR
set -u
program=$1 data=$2 weapon=$3

source "$(dirname "$0")/common.sh"
e2e_begin timeout cmp zip convert
fail() { echo "FAIL: $*"; echo "--- stdout:"; cat "$work/out"; echo "--- stderr:"; cat "$work/err"; exit 1; }

# run ARGS...: the program in $work on the sample data, without a display;
# sets rc, and stdout and stderr in $work/out and $work/err.
run() {
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" --data "$data" "$@") \
    >"$work/out" 2>"$work/err"
  rc=$?
}
# shot NAME ARGS...: the still pose at time 0 with ARGS, as $work/NAME.png.
shot() {
  local name=$1
  shift
  run --time 0 --size 320x240 --frames 3 --screenshot "$name.png" "$@"
  [ "$rc" -eq 0 ] || fail "$*: status $rc"
  [ -s "$work/$name.png" ] || fail "$*: no picture"
}
same() { cmp -s "$work/$1.png" "$work/$2.png"; }

# --- the camera line and the heading, given back
shot framed --keys zh
camera=$(sed -n 's/^camera: //p' "$work/out")
heading=$(sed -n 's/^player: heading \([^,]*\), facing the camera$/\1/p' "$work/out")
[ -n "$camera" ] && [ -n "$heading" ] || fail "z and h printed no camera line or heading"
numbers=$(sed 's/, eye held.*//' <<<"$camera" | grep -oE -- '-?[0-9][0-9.e+-]*' | paste -sd, -)
shot given --camera "$numbers" --turn "$heading"
[ ! -s "$work/out" ] || fail "--camera and --turn printed lines"
same framed given || fail "--camera $numbers --turn $heading gave another picture than z and h ($camera)"
echo "PASS: \"$camera\" and heading $heading given back as --camera $numbers --turn $heading: the same picture"
shot start
shot start-view --camera 325,10,25
same start start-view || fail "--camera 325,10,25 is not the start view's picture"
shot turn0 --turn 0
same start turn0 || fail "--turn 0 is not the program's own picture"
shot turn180 --turn 180
! same start turn180 || fail "--turn 180 turned nothing"
shot turn180-again --turn=180
same turn180 turn180-again || fail "--turn 180 twice gave two pictures"
echo "PASS: --camera 325,10,25 and --turn 0 give the start picture; --turn 180 another one, the same every time"

# --- the backdrop: its colour the most of the picture, at its corners
shot backdrop --backdrop '#204060'
top=$(convert "$work/backdrop.png" -format %c histogram:info:- | sort -rn | head -n 1)
[[ $top == *"#204060"* ]] || fail "the backdrop is not the picture's most common colour: $top"
for corner in 0,0 319,0 0,239 319,239; do
  pixel=$(convert "$work/backdrop.png" -depth 8 -format "%[hex:p{$corner}]" info:)
  [ "$pixel" = 204060 ] || fail "the backdrop's corner $corner is #$pixel"
done
colours=$(convert "$work/backdrop.png" -format %k info:)
[ "$colours" -gt 3 ] || fail "the backdrop shows no player ($colours colours)"
shot backdrop-named --backdrop=Grey
[ "$(convert "$work/backdrop-named.png" -depth 8 -format '%[hex:p{0,0}]' info:)" = 808080 ] || fail "--backdrop=Grey"
echo "PASS: --backdrop '#204060' and Grey: the colour where no player is"

# --- bare paths
mkdir -p "$work/zip/models/players/kel" "$work/game/models/players/robot" "$work/mine"
cp "$data"/md3/* "$work/zip/models/players/kel/"
cp "$data"/md3/* "$work/game/models/players/robot/"
cp "$data"/md3/* "$work/mine/"
(cd "$work/zip" && zip -qr ../PAK0.PK3 models) || fail "zip failed"
for case in "PAK0.PK3|--pack PAK0.PK3|kel" "game|--pack game|robot"; do
  IFS='|' read -r bare option name <<<"$case"
  # shellcheck disable=SC2086  # the option and its value, split on purpose
  run $option --list-players
  [ "$rc" -eq 0 ] || fail "$option --list-players: status $rc"
  cp "$work/out" "$work/listed"
  run "$bare" --list-players
  [ "$rc" -eq 0 ] || fail "$bare --list-players: status $rc"
  cmp -s "$work/out" "$work/listed" || fail "$bare lists otherwise than $option"
  grep -q "^$name " "$work/out" || fail "$bare lists no player $name"
done
shot by-option --player mine
shot by-model mine/head.md3
same by-option by-model || fail "mine/head.md3 shows another picture than --player mine"
shot by-folder "$work/mine"
same by-option by-folder || fail "the folder mine shows another picture than --player mine"
echo "PASS: PAK0.PK3 and a folder open as --pack; mine/head.md3 and the folder mine as --player mine"

cp "$data/texture02.jpg" "$work/notes.jpg"
mkdir -p "$work/gun"
cp "$weapon/models/weapons2/machinegun/machinegun.md3" "$work/gun/"
gun=$(cd "$work/gun" && pwd -P)
for pair in "gone.pk3|kelvarin: \"gone.pk3\" does not exist" \
            "gun/machinegun.md3|kelvarin: --player: \"$gun/\" holds no lower.md3, upper.md3 or head.md3" \
            "notes.jpg|kelvarin: unexpected argument \"notes.jpg\""; do
  bare=${pair%%|*} line=${pair#*|}
  run "$bare"
  [ "$rc" -eq 2 ] || fail "$bare: status $rc, not 2"
  [ "$(head -n 1 "$work/err")" = "$line" ] || fail "$bare: not \"$line\""
  [ ! -s "$work/out" ] || fail "$bare: something on stdout"
done
[ "$(wc -l <"$work/err")" -eq 2 ] && grep -q '^usage: kelvarin ' "$work/err" || fail "a stray argument without the usage line"
echo "PASS: a missing .pk3, an .md3 of no player and a stray file: status 2, one line"
