#!/usr/bin/env bash
# The frame explained in the real program under Xvfb with the sample data,
# the player running (LEGS_RUN, so that a running clock shows): "e" shows
# the frame up to the mirror quad's pass and holds it (two screenshots
# apart are equal), "e" and "E" step on and back with their lines, past
# the sixth pass the whole frame comes back and the clock goes on (two
# screenshots apart differ); a clock paused with Space before stays
# paused. --explain 3 starts at the reflected room, held, and "E" three
# times lets the clock go on. Escape closes the window with status 0 and
# nothing on stderr.
# Usage: explain.sh PROGRAM DATA_DIR
set -u
program=$1 data=$2

source "$(dirname "$0")/common.sh"
e2e_begin Xvfb xdotool xwininfo import compare
start_x_server
fail() { echo "FAIL: $*"; echo "--- program stdout:"; cat "$work/out" 2>/dev/null; echo "--- stderr:"; cat "$work/err" 2>/dev/null; exit 1; }

# start OPTIONS...: the program in a window of its own, with its frame rate
# in the caption (frames are drawn).
start() {
  "$program" --data "$data" --legs LEGS_RUN --size 480x360 "$@" >"$work/out" 2>"$work/err" &
  pid=$!
  wait_window
  for _ in $(seq 100); do [[ $(xdotool getwindowname "$win") =~ fps\]$ ]] && break; sleep 0.1; done
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
}
# stop: Escape, then the status and stderr.
stop() {
  xdotool key Escape
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "exit status $rc after Escape"
  [ ! -s "$work/err" ] || fail "messages on stderr"
}

shot() { sleep 0.3; import -window "$win" "$work/$1.png" || fail "no screenshot"; }
differ() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }
# said LINE [N]: the line on stdout N times (default once), waiting for it.
said() {
  for _ in $(seq 30); do [ "$(grep -cxF -- "$1" "$work/out")" -ge "${2:-1}" ] && return 0; sleep 0.1; done
  fail "no line \"$1\" on stdout${2:+ ($2 times)}"
}
# held A B: two screenshots a second apart, equal.
held() { shot "$1"; sleep 1; shot "$2"; [ "$(differ "$1" "$2")" = 0 ] || fail "$3: the picture still changes"; }
# running A B: two screenshots a second apart, different.
running() { shot "$1"; sleep 1; shot "$2"; [ "$(differ "$1" "$2")" != 0 ] || fail "$3: the picture stands still"; }

start
running run1 run2 "before e"
xdotool key e
said "explain: 1 of 6, the mirror quad into the stencil buffer"
held mask1 mask2 "explaining pass 1"
[ "$(differ mask1 run2)" -gt 10000 ] || fail "pass 1 looks like the whole frame"
xdotool key --delay 80 e e
said "explain: 2 of 6, the reflected player"
said "explain: 3 of 6, the reflected room"
held room1 room2 "explaining pass 3"
[ "$(differ room1 mask1)" -gt 10000 ] || fail "pass 3 looks like pass 1"
xdotool key E
said "explain: 2 of 6, the reflected player" 2
held player1 player2 "explaining pass 2 after E"
xdotool key --delay 80 e e e e
said "explain: 6 of 6, the player"
held whole1 whole2 "explaining pass 6"
xdotool key e
said "explain: off"
running again1 again2 "after the sixth pass"

# Paused by Space before: it stays paused after.
xdotool key space
said paused
held still1 still2 "paused"
xdotool key --delay 80 e E
said "explain: 1 of 6, the mirror quad into the stencil buffer" 2
said "explain: off" 2
held still3 still4 "paused, after e and E"
[ "$(differ still3 still1)" = 0 ] || fail "e and E changed the paused picture"
stop

# --explain 3: held at the reflected room from the start; E three times
# and the clock goes on.
start --explain 3
said "explain: 3 of 6, the reflected room"
held option1 option2 "--explain 3"
xdotool key --delay 80 E E E
said "explain: off"
running option3 option4 "--explain 3, then E three times"
stop
echo "PASS"
