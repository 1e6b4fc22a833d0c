#!/usr/bin/env bash
# The viewer in the real program under Xvfb with the sample data: Space
# holds the picture still, "l" with "." crouches the player, "b" shows the
# stencil buffer (black and white), then the depth buffer (grey), then the
# picture again; "i" shows the info overlay in the top left corner, F12
# writes the window's frame as kelvarin-0001.png where the program was
# started, F5 reads the player again, "g" switches to the game look and
# back; a drag with the left button turns the
# scene, a double click brings the start view back, "h" turns the player
# to face the camera, Escape closes the window. --player, --skin and --legs are checked on screenshots too, and
# --list-animations on its output.
# Usage: viewer.sh PROGRAM DATA_DIR
set -u
program=$1 data=$2

source "$(dirname "$0")/common.sh"
e2e_begin Xvfb xdotool xwininfo import convert compare
start_x_server
fail() { echo "FAIL: $*"; echo "--- program stdout:"; cat "$work/out" 2>/dev/null; echo "--- stderr:"; cat "$work/err" 2>/dev/null; exit 1; }

# Started in a folder of its own, so that F12's pictures land there.
mkdir "$work/started"
(cd "$work/started" && exec "$program" --data "$data") >"$work/out" 2>"$work/err" &
pid=$!
wait_window
for _ in $(seq 100); do [[ $(xdotool getwindowname "$win") =~ fps\]$ ]] && break; sleep 0.1; done
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"

shot() { sleep 0.4; import -window "$win" "$work/$1.png" || fail "no screenshot"; }
differ() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }
said() { for _ in $(seq 20); do grep -qF -- "$1" "$work/out" && return 0; sleep 0.1; done; fail "no line \"$1\" on stdout"; }
# The topmost row and the mean column of the pixels that are not the clear colour.
extent() {
  convert "$work/$1.png" -depth 8 txt:- |
    awk -F'[,: ]+' 'NR > 1 && $0 !~ /#0000FF/ { if (top == "" || $2 < top) top = $2; s += $1; n++ }
                    END { if (n) printf "%d %d\n", top, s / n; else print "-1 -1" }'
}

# --- pause holds the picture; "l" then "." crouches the player
xdotool key --delay 80 r m space
said paused
shot still1
shot still2
[ "$(differ still1 still2)" = 0 ] || fail "paused, the picture still changes"
read -r top0 col0 < <(extent still1)
xdotool key --delay 80 l period
said "legs: LEGS_IDLECR"
shot crouched
read -r top1 col1 < <(extent crouched)
echo "top of the player: row $top0 idle, row $top1 crouched"
[ "$top0" -gt 0 ] || fail "no player to be seen"
[ $((top1 - top0)) -gt 8 ] || fail "\"l\" and \".\" did not crouch the player ($top0 -> $top1)"

# --- "b": stencil buffer, depth buffer, picture
xdotool key --delay 80 b
said "view: stencil buffer"
shot stencil
colours=$(convert "$work/stencil.png" -unique-colors -depth 8 txt:- | tail -n +2 | awk '{print $3}' | sort -u | tr '\n' ' ')
[ "$colours" = "#000000 #FFFFFF " ] || fail "the stencil view is not black and white: $colours"
xdotool key --delay 80 b
said "view: depth buffer"
shot depth
grey=$(convert "$work/depth.png" -depth 8 txt:- | awk -F'[(),]+' 'NR > 1 && !($3 == $4 && $4 == $5) { n++ } END { print n + 0 }')
[ "$grey" = 0 ] || fail "the depth view has $grey pixels that are not grey"
[ "$(differ depth stencil)" -gt 10000 ] || fail "the depth view looks like the stencil view"
xdotool key --delay 80 b
said "view: picture"
shot again
[ "$(differ again crouched)" = 0 ] || fail "the picture did not come back"

# --- "i": the overlay over the top left corner, and nowhere else
xdotool key --delay 80 i
said "info: on"
shot info
read -r w h < <(identify -format '%w %h\n' "$work/info.png")
convert "$work/info.png" -crop 300x150+0+0 +repage "$work/info-corner.png"
convert "$work/again.png" -crop 300x150+0+0 +repage "$work/again-corner.png"
convert "$work/info.png" -crop "$((w - 500))x$((h - 300))+500+300" +repage "$work/info-rest.png"
convert "$work/again.png" -crop "$((w - 500))x$((h - 300))+500+300" +repage "$work/again-rest.png"
[ "$(differ info-corner again-corner)" -gt 5000 ] || fail "\"i\" showed no overlay in the top left corner"
[ "$(differ info-rest again-rest)" = 0 ] || fail "the overlay changed the picture away from its corner"

# --- F12: the window's frame, overlay and all, as the first free name
# where the program was started
: >"$work/started/kelvarin-0001.png"
xdotool key F12
said "screenshot: kelvarin-0002.png"
[ -s "$work/started/kelvarin-0002.png" ] || fail "F12 wrote no kelvarin-0002.png where the program was started"
[ "$(identify -format '%w %h' "$work/started/kelvarin-0002.png")" = "$w $h" ] || fail "F12's picture is not the window's size"
cp "$work/started/kelvarin-0002.png" "$work/f12.png"
# The overlay's last line, the frame rate, is measured anew every second and
# may change between the two pictures; nothing else may.
if [ "$(differ f12 info)" != 0 ]; then
  read -r dw dh dx dy < <(convert "$work/f12.png" "$work/info.png" -compose difference -composite \
                            -threshold 0 -trim -format '%w %h %X %Y\n' info:)
  read -r fw fh fx fy < <(convert "$work/info.png" "$work/again.png" -compose difference -composite \
                            -threshold 0 -trim -format '%w %h %X %Y\n' info:)
  echo "F12 against the window: differs in ${dw}x${dh}${dx}${dy}; the overlay is ${fw}x${fh}${fx}${fy}"
  [ "$dh" -le 20 ] && [ $((${dy#+} + dh)) -ge $((${fy#+} + fh - 24)) ] && [ $((${dx#+} + dw)) -le $((${fx#+} + fw)) ] ||
    fail "F12's picture is not what the window shows ($(differ f12 info) pixels differ, not only in the frame rate's line)"
fi
[ ! -s "$work/started/kelvarin-0001.png" ] || fail "F12 wrote over a taken name"
ls "$data"/kelvarin-*.png >/dev/null 2>&1 && fail "F12 wrote into the data folder"
xdotool key --delay 80 i
said "info: off"

# --- F5 reads the player again; the picture stays as it was
xdotool key F5
said "reload: md3/ (default) read again"
shot reloaded
[ "$(differ reloaded again)" = 0 ] || fail "F5 changed the picture of unchanged files"

# --- "g": the game look (lit, culled), then the seed look's picture again
xdotool key --delay 80 g
said "look: game"
shot game
[ "$(differ game reloaded)" -gt 1000 ] || fail "the game look draws the player as the seed look does"
xdotool key --delay 80 g
said "look: seed"
shot seed
[ "$(differ seed reloaded)" = 0 ] || fail "back in the seed look, the picture is not the seed look's"

# --- a drag turns the scene; a double click brings the start view back
xdotool mousemove --window "$win" 300 300 mousedown 1
sleep 0.2
xdotool mousemove --window "$win" 360 300
sleep 0.2
xdotool mousemove --window "$win" 420 300
sleep 0.2
xdotool mouseup 1
said "camera: turn 25, tilt 10"  # 325 and 60 degrees, wrapped
shot dragged
read -r top2 col2 < <(extent dragged)
echo "player's column: $col1 before, $col2 after a drag of 120 pixels"
[ "$(differ dragged again)" -gt 1000 ] || fail "the drag did not change the picture"
xdotool click --repeat 2 --delay 60 1
said "camera: start view"
shot reset
[ "$(differ reset again)" = 0 ] || fail "the double click did not return to the start view"

# --- "h": the player turned to face the camera
xdotool key --delay 80 h
said "player: heading "
said ", facing the camera"
shot facing
[ "$(differ facing reset)" -gt 500 ] || fail "\"h\" did not turn the player"

# --- Escape closes the window as the window manager's close does
xdotool key Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "exit status $rc after Escape"
[ ! -s "$work/err" ] || fail "messages on stderr"

# --- the viewer's options
cp -r "$data/md3" "$work/player"
cp "$work/player/head.jpg" "$work/player/paint.jpg"
sed 's/torso\.jpg/paint.jpg/g' "$work/player/upper_default.skin" >"$work/player/upper_red.skin"
cp "$work/player/lower_default.skin" "$work/player/lower_red.skin"
cp "$work/player/head_default.skin" "$work/player/head_red.skin"
# Paused, three key frames on: the first frame of every sample row is
# the same standing pose.
run() {  # run NAME OPTIONS...: a still screenshot
  local name=$1
  shift
  (cd "$work" && "$program" --data "$data" --keys " ..." --frames 3 --screenshot "$work/$name.png" "$@" \
    >/dev/null 2>"$work/$name.err") || fail "screenshot $name: $(cat "$work/$name.err")"
}
run plain
run copy --player "$work/player"
run red --player "$work/player" --skin red
run idle --legs LEGS_IDLE
run run --legs legs_run
[ "$(differ copy plain)" = 0 ] || fail "--player with a copy of the sample player draws another picture"
[ "$(differ red plain)" -gt 500 ] || fail "--skin red did not change the torso"
[ "$(differ idle plain)" = 0 ] || fail "--legs LEGS_IDLE is not the default"
[ "$(differ run plain)" -gt 500 ] || fail "--legs legs_run did not change the legs"

# --- --list-animations: the rows as animation.cfg gives them
"$program" --data "$data" --list-animations >"$work/rows" 2>"$work/rows.err" || fail "--list-animations: status $?"
[ "$(wc -l <"$work/rows")" -eq 25 ] || fail "--list-animations gave $(wc -l <"$work/rows") lines, not 25"
grep -qx 'LEGS_IDLE      first  153  frames  16  looping  16  fps  10  legs' "$work/rows" ||
  fail "--list-animations: no LEGS_IDLE line as the file gives it: $(grep LEGS_IDLE "$work/rows")"
rm "$work/player/animation.cfg"
"$program" --data "$data" --player "$work/player" --list-animations >"$work/none" 2>"$work/none.err" ||
  fail "--list-animations without animation.cfg: status $?"
[ ! -s "$work/none" ] || fail "--list-animations without animation.cfg printed rows"
grep -q "has no animation.cfg" "$work/none.err" || fail "--list-animations without animation.cfg: $(cat "$work/none.err")"
echo "PASS"
