#!/usr/bin/env bash
# The real program in a real X window under Xvfb: the caption shows the
# frame rate, the client area is the cleared blue with room and mirror
# switched off, and closing the window ends the program with status 0.
# Usage: window.sh PROGRAM X11_CLOSE DATA_DIR
set -u
program=$1 closer=$2 data=$3

if [ -z "${KELVARIN_IN_XVFB:-}" ]; then
  for tool in xvfb-run xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  KELVARIN_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

# The GL libraries unload themselves at exit, which leaves the leak checker
# unable to name their leaks; the unit tests check the program's own.
export ASAN_OPTIONS=detect_leaks=0
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- program stderr:"; cat "$work/stderr"; exit 1; }

cd "$data"
"$program" 2>"$work/stderr" &
pid=$!

win=
for _ in $(seq 200); do
  win=$(xdotool search --name '^Kelvarin - Beispielprogramm' 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.05
done
[ -n "$win" ] || fail "no window appeared"

name=
for _ in $(seq 100); do
  name=$(xdotool getwindowname "$win")
  [[ $name =~ ^Kelvarin\ -\ Beispielprogramm\ \[[0-9]+fps\]$ ]] && break
  sleep 0.1
done
[[ $name =~ ^Kelvarin\ -\ Beispielprogramm\ \[[0-9]+fps\]$ ]] || fail "caption is '$name'"
echo "caption: $name"

geometry=$(xwininfo -id "$win")
grep -q 'Width: 808' <<<"$geometry" && grep -q 'Height: 634' <<<"$geometry" || fail "client area is not 808 x 634: $geometry"

# Room and mirror surface off: what remains of the frame is the clear colour.
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
xdotool key --delay 50 r m
sleep 0.5
import -window "$win" "$work/shot.png" || fail "no screenshot"
colours=$(convert "$work/shot.png" -unique-colors -depth 8 txt:- | tail -n +2 | awk '{print $3}' | sort -u | tr '\n' ' ')
[ "$colours" = "#0000FF " ] || fail "client area is not pure blue: $colours"

"$closer" "$win"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit status $rc after closing"
echo "PASS"
