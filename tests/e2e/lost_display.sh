#!/usr/bin/env bash
# The program never outlives its display. In a window under an X server of
# its own it gets SIGTERM and its server ends right after, as at logout,
# 20 times; then the server ends while frames are drawn, and while a
# message box of start-up waits, with no SIGTERM. Each time the program
# must be gone within 2 s of its server's end: with status 0 after the
# SIGTERM (it had been asked to quit, and was only tearing down) and 1
# otherwise (it had not finished), saying so on stderr.
# Usage: lost_display.sh PROGRAM DATA_DIR
set -u
program=$1 data=$2

source "$(dirname "$0")/common.sh"
e2e_begin Xvfb xdotool xwininfo
fail() { echo "FAIL: $*"; echo "--- program stderr:"; cat "$work/err" 2>/dev/null; exit 1; }

# launch FOLDER [ARGS...]: the program on a new server, started in FOLDER;
# sets pid.
launch() {
  local folder=$1
  shift
  start_x_server
  (cd "$folder" && exec "$program" "$@") >"$work/out" 2>"$work/err" &
  pid=$!
}
# start [ARGS...]: the program in a window, in the sample data; sets pid
# and win once the window is shown (its first frame follows at once).
start() { launch "$data" "$@"; wait_window; }

# end_server TRY: ends the X server (SIGTERM, as at logout) and waits for
# it, then gives the program 2 s from that moment to end; sets rc.
end_server() {
  kill "$x_pid"
  wait "$x_pid" 2>/dev/null
  x_pid=
  local gone=$EPOCHREALTIME
  while kill -0 "$pid" 2>/dev/null; do
    if (( $(elapsed_ms "$gone") > 2000 )); then
      kill -KILL "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      pid=
      fail "try $1: the program still ran 2 s after its display had ended"
    fi
    sleep 0.01
  done
  wait "$pid"
  rc=$?
  pid=
  stop_x_server
  ended_ms=$(elapsed_ms "$gone")
}

elapsed_ms() {  # elapsed_ms START: milliseconds since $EPOCHREALTIME was START
  local now=$EPOCHREALTIME
  echo $(( (${now/./} - ${1/./}) / 1000 ))
}

slowest=0
note() { (( ended_ms > slowest )) && slowest=$ended_ms; }

# --- SIGTERM, the server ending right after: the frame being drawn (the
# event loop has not yet seen the quit) or the teardown meets a dead
# display. Every other try waits 5 to 25 ms before it ends the server. The
# program must still run as its server is told to end, at least once, or
# the tries show nothing.
running=0
for try in $(seq 20); do
  start
  kill -TERM "$pid"
  if (( try % 2 == 0 )); then printf -v pause '0.%03d' $(( (try / 2 % 5) * 5 + 5 )); sleep "$pause"; fi
  kill -0 "$pid" 2>/dev/null && running=$((running + 1))
  end_server "sigterm $try"
  note
  [ "$rc" -eq 0 ] || fail "try sigterm $try: status $rc after SIGTERM, not 0"
done
echo "SIGTERM, then the display's end: 20 of 20 ended in time (the slowest after $slowest ms);" \
  "$running still ran as their server was told to end"
[ "$running" -gt 0 ] || fail "the program had always ended before its server"

# --- the display ends while frames are drawn (the caption's frame rate
# shows that they are), in a window and in a screenshot run that has not
# reached its picture.
for try in $(seq 4); do
  if (( try <= 2 )); then start; else start --screenshot "$work/never.png" --frames 1000000; fi
  for _ in $(seq 100); do [[ $(xdotool getwindowname "$win" 2>/dev/null) =~ \[[1-9][0-9]*fps\]$ ]] && break; sleep 0.05; done
  [[ $(xdotool getwindowname "$win" 2>/dev/null) =~ \[[1-9][0-9]*fps\]$ ]] || fail "try frames $try: no frames drawn"
  end_server "frames $try"
  note
  [ "$rc" -eq 1 ] || fail "try frames $try: status $rc after losing the display while drawing, not 1"
  grep -q '^kelvarin: the display .* was lost' "$work/err" || fail "try frames $try: the lost display was not named"
  [ ! -e "$work/never.png" ] || fail "try frames $try: a picture was written"
done
echo "the display's end while drawing: 4 of 4 ended in time with status 1"

# --- the display ends while the message box of a broken model waits for
# someone to close it (SDL shows it from a child process).
mkdir -p "$work/forged"
cp -r "$data"/. "$work/forged/"
printf '\xff\xff\xff\x7f' | dd of="$work/forged/md3/lower.md3" bs=1 seek=76 conv=notrunc 2>/dev/null
for try in $(seq 2); do
  launch "$work/forged"
  box=
  for _ in $(seq 200); do
    box=$(xwininfo -root -tree 2>/dev/null | awk '/"kelvarin": \(\)/ {print $1}')
    [ -n "$box" ] && break
    sleep 0.05
  done
  [ -n "$box" ] || fail "try box $try: no message box appeared"
  end_server "box $try"
  note
  [ "$rc" -eq 1 ] || fail "try box $try: status $rc after losing the display under a message box, not 1"
  [ "$(grep -c '^kelvarin: the display .* was lost' "$work/err")" -eq 1 ] ||
    fail "try box $try: the lost display was not named once"
done
echo "the display's end under a message box: 2 of 2 ended in time with status 1 (the slowest of all after $slowest ms)"
echo "PASS"
