#!/usr/bin/env bash
# The real program under Xvfb with the sample data: the caption shows the
# frame rate, the window's client area is 808 x 634, "r" turns the room off
# (the corners become blue), held Left moves the player, a player without
# "upper.md3" shows the legs alone and no message, no data anywhere names
# each missing room texture in one line, a forged "lower.md3"
# shows the run-time message (on stderr and in a message box) while the
# program goes on, closing the window
# ends it with status 0, and --screenshot works without any display.
# Usage: window.sh PROGRAM X11_CLOSE DATA_DIR
set -u
program=$1 closer=$2 data=$3

source "$(dirname "$0")/common.sh"
e2e_begin Xvfb xdotool xwininfo import convert compare identify
start_x_server
fail() { echo "FAIL: $*"; echo "--- program stderr:"; cat "$work"/*.err 2>/dev/null; exit 1; }

start() {  # start FOLDER NAME [box]: runs the program there, sets pid and win
  (cd "$1" && exec "$program") 2>"$work/$2.err" &
  pid=$!
  # A message at start-up shows in a box first (a window named after the
  # program, of no class); start-up goes on once someone closes it.
  if [ "${3:-}" = box ]; then
    local box=
    for _ in $(seq 200); do
      box=$(xwininfo -root -tree | awk '/"kelvarin": \(\)/ {print $1}')
      [ -n "$box" ] && break
      sleep 0.05
    done
    [ -n "$box" ] || fail "no message box appeared"
    xdotool windowfocus "$box" key Return
  fi
  wait_window
}

wait_caption() {  # wait_caption REGEX
  local name=
  for _ in $(seq 100); do
    name=$(xdotool getwindowname "$win")
    [[ $name =~ $1 ]] && return 0
    sleep 0.1
  done
  fail "caption is '$name'"
}

close() {
  "$closer" "$win"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "exit status $rc after closing"
}

shot() { import -window "$win" "$work/$1.png" || fail "no screenshot"; }
colour() { convert "$work/$1.png" -depth 8 -format "%[pixel:p{$2,$3}]" info:; }
# The mean column of the pixels that are not the clear colour.
centre() {
  convert "$work/$1.png" -depth 8 txt:- |
    awk -F'[,:]' 'NR > 1 && $0 !~ /#0000FF/ { s += $1; n++ } END { if (n) printf "%d %d\n", s / n, n; else print "0 0" }'
}

# --- caption, size, room off, moving the player, closing
start "$data" main
wait_caption '^Kelvarin - Beispielprogramm \[[0-9]+fps\]$'
echo "caption: $(xdotool getwindowname "$win")"
geometry=$(xwininfo -id "$win")
grep -q 'Width: 808' <<<"$geometry" && grep -q 'Height: 634' <<<"$geometry" || fail "client area is not 808 x 634"

shot room
for corner in "2 2" "805 2" "2 631" "805 631"; do
  [ "$(colour room $corner)" != "srgb(0,0,255)" ] || fail "with the room on, corner $corner is blue"
done
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
xdotool key --delay 80 r
sleep 0.4
shot noroom
for corner in "2 2" "805 2" "2 631" "805 631"; do
  [ "$(colour noroom $corner)" = "srgb(0,0,255)" ] || fail "with the room off, corner $corner is $(colour noroom $corner)"
done

xdotool key --delay 80 m   # the mirror surface off too: only the player and its reflection remain
sleep 0.4
shot before
read -r x0 n0 < <(centre before)
xdotool keydown Left
sleep 1.5
xdotool keyup Left
sleep 0.3
shot after
read -r x1 n1 < <(centre after)
echo "player pixels: $n0 at column $x0 before, $n1 at column $x1 after held Left"
[ "$n0" -gt 1000 ] || fail "no player to be seen ($n0 pixels)"
[ $((x0 - x1)) -gt 20 ] || fail "held Left did not move the player to the left ($x0 -> $x1)"
close
[ ! -s "$work/main.err" ] || fail "messages on stderr"

# --- no data at all, room and mirror surface off: the client area is pure
# blue. A copy of the program lies where no data lies beside it either.
mkdir -p "$work/empty" "$work/alone"
cp "$program" "$work/alone/kelvarin"
built=$program program=$work/alone/kelvarin
start "$work/empty" empty
program=$built
wait_caption '^Kelvarin - Beispielprogramm \[[0-9]+fps\]$'
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
xdotool key --delay 80 r m
sleep 0.4
shot empty
colours=$(convert "$work/empty.png" -unique-colors -depth 8 txt:- | tail -n +2 | awk '{print $3}' | sort -u | tr '\n' ' ')
[ "$colours" = "#0000FF " ] || fail "the client area is not pure blue: $colours"
close
# Each room texture is named in one line, and nothing else is said.
for name in texture02.jpg floor.jpg wall.jpg; do
  grep -q "^kelvarin: $name: missing (in none of \"$work/empty\", " "$work/empty.err" ||
    fail "the missing $name was not named"
done
[ "$(wc -l <"$work/empty.err")" -eq 3 ] || fail "missing files gave other messages"

# --- a player folder without upper.md3: the legs alone, one line that says so
mkdir -p "$work/none" "$work/legs"
cp "$data"/*.jpg "$work/none/"
cp -r "$data"/. "$work/legs/"
rm "$work/legs/md3/upper.md3"
( cd "$work" && "$program" --data none --screenshot none.png --frames 20 2>none.err ) || fail "screenshot without player"
( cd "$work" && "$program" --data "$data" --screenshot full.png --frames 20 2>full.err ) || fail "screenshot of the player"
( cd "$work" && "$program" --data legs --screenshot legs.png --frames 20 2>legs.err ) || fail "screenshot of the legs"
[ "$(cat "$work/legs.err")" = "kelvarin: 1 model missing (-v or --check tells which)" ] ||
  fail "a missing upper.md3 gave another message, or none"
[ ! -s "$work/none.err" ] || fail "a data folder without a player gave a message"
full=$(compare -metric AE -fuzz 3% "$work/none.png" "$work/full.png" null: 2>&1)
legs=$(compare -metric AE -fuzz 3% "$work/none.png" "$work/legs.png" null: 2>&1)
echo "player pixels: whole $full, legs alone $legs"
[ "${legs%.*}" -gt 500 ] || fail "the legs do not show"
[ "${legs%.*}" -lt $(( ${full%.*} * 2 / 3 )) ] || fail "more than the legs shows"

# --- a forged lower.md3: the message, and the program goes on with its window
cp -r "$data"/. "$work/forged/"
printf '\xff\xff\xff\x7f' | dd of="$work/forged/md3/lower.md3" bs=1 seek=76 conv=notrunc 2>/dev/null
start "$work/forged" forged box
wait_caption '\[[0-9]+fps\]$'
grep -q 'Versuch hinter dem Dateiende zu lesen' "$work/forged.err" || fail "no run-time message"
close

# --- headless: --screenshot without any display
( cd "$work" && env -u DISPLAY "$program" --data "$data" --screenshot headless.png 2>headless.err ) || fail "headless screenshot"
size=$(identify -format '%w x %h' "$work/headless.png") || fail "no headless PNG"
[ "$size" = "808 x 634" ] || fail "headless picture is $size"
shown=$(compare -metric AE -fuzz 3% "$work/none.png" "$work/headless.png" null: 2>&1)
[ "${shown%.*}" -gt 10000 ] || fail "the headless picture shows no player ($shown pixels differ)"
echo "PASS"
