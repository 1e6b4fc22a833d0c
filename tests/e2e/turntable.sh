#!/usr/bin/env bash
# --turntable in the real program, headless, read back with libwebp's
# demuxer (webp_frames): the frames asked for (72 without --frames), the
# size, 50 ms a frame, looping for ever, lossless unless --quality makes it
# lossy; every frame unlike the one before (the player turns); the first
# frame the very picture of --screenshot at the same options and --time,
# also with the room and mirror left out (--keys rm) and a running player
# at 0.7 s; the same command twice the same file. A bad --quality or
# --turntable ends with status 2 and one line, a file that cannot be
# written at the end with status 1 and one line, and a window closed before
# the last frame leaves no file.
# Usage: turntable.sh PROGRAM DATA_DIR WEBP_FRAMES
set -u
program=$1 data=$2 frames_tool=$3

source "$(dirname "$0")/common.sh"
e2e_begin timeout cmp
fail() {
  echo "FAIL: $*"
  echo "--- stderr:"; cat "$work/err" 2>/dev/null
  echo "--- webp_frames:"; cat "$work/info" 2>/dev/null
  exit 1
}

# run ARGS...: the program without a display in $work; sets rc.
run() {
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 "$program" --data "$data" "$@") >"$work/out" 2>"$work/err"
  rc=$?
}
# info FILE [ARGS...]: what webp_frames reads in $work/FILE, into $work/info.
info() {
  local file=$1
  shift
  (cd "$work" && "$frames_tool" "$file" "$@") >"$work/info" 2>&1 || fail "webp_frames $file: status $?"
}
has() { grep -qx "$1" "$work/info" || fail "$2: no line '$1'"; }

small=(--size 160x120)

# --- lossless, 12 frames; the first one is the screenshot of that pose
run --turntable turn.webp --frames 12 "${small[@]}"
[ "$rc" -eq 0 ] && [ ! -s "$work/err" ] || fail "a turntable of 12 frames: status $rc"
run --screenshot still.png --time 0 "${small[@]}"
[ "$rc" -eq 0 ] || fail "the screenshot at --time 0: status $rc"
info turn.webp --first still.png
for line in "frames 12" "size 160 x 120" "durations 50" "loop 0" "encoding lossless" "changed 11" \
  "unlike the first 11" "first frame: same as still.png"; do
  has "$line" "12 frames"
done
run --turntable again.webp --frames 12 "${small[@]}"
cmp -s "$work/turn.webp" "$work/again.webp" || fail "the same turntable twice gave two files"
echo "12 frames, lossless, 50 ms each, each unlike the one before, the first the screenshot; the same file twice"

# --- without --frames: 72
run --turntable default.webp --size 64x48
[ "$rc" -eq 0 ] || fail "a turntable without --frames: status $rc"
info default.webp
has "frames 72" "without --frames"
has "changed 71" "without --frames"
echo "without --frames: 72 frames"

# --- the options' scene: without the room and mirror, a running player later on
while IFS='|' read -r name args; do
  # shellcheck disable=SC2086  # the arguments are split on purpose
  run --turntable "$name.webp" --frames 6 "${small[@]}" $args
  [ "$rc" -eq 0 ] || fail "--turntable $args: status $rc"
  # shellcheck disable=SC2086
  run --screenshot "$name.png" "${small[@]}" $args
  [ "$rc" -eq 0 ] || fail "--screenshot $args: status $rc"
  info "$name.webp" --first "$name.png"
  has "first frame: same as $name.png" "$args"
  has "changed 5" "$args"
done <<'CASES'
bare|--keys rm --time 0
running|--legs LEGS_RUN --torso TORSO_ATTACK --time 0.7
CASES
echo "--keys rm and a running player at 0.7 s: the first frame is the screenshot of the same options"

# --- lossy
run --turntable lossy.webp --frames 12 --quality 40 "${small[@]}"
[ "$rc" -eq 0 ] || fail "--quality 40: status $rc"
info lossy.webp
has "frames 12" "--quality 40"
has "encoding lossy" "--quality 40"
[ "$(stat -c %s "$work/lossy.webp")" -lt "$(stat -c %s "$work/turn.webp")" ] ||
  fail "--quality 40: not smaller than the lossless file"
echo "--quality 40: lossy, smaller"

# --- bad values: status 2, one line, no file
while IFS='|' read -r expected args; do
  # shellcheck disable=SC2086
  run $args
  [ "$rc" -eq 2 ] || fail "kelvarin $args: status $rc, not 2"
  [ "$(cat "$work/err")" = "$expected" ] || fail "kelvarin $args: '$(cat "$work/err")'"
done <<'CASES'
kelvarin: --quality: "101" is no number from 0 to 100|--turntable bad.webp --quality 101
kelvarin: --quality: "-1" is no number from 0 to 100|--turntable bad.webp --quality=-1
kelvarin: --quality: "high" is no number from 0 to 100|--turntable bad.webp --quality high
kelvarin: --turntable: "bad.png" does not end in ".webp"|--turntable bad.png
kelvarin: --turntable: ".webp" has no file name before ".webp"|--turntable .webp
kelvarin: --turntable: does not go with --screenshot|--turntable bad.webp --screenshot bad.png
kelvarin: --turntable: given twice|--turntable bad.webp --turntable=bad.webp
CASES
run --turntable missing/bad.webp
[ "$rc" -eq 2 ] && grep -qx 'kelvarin: --turntable: the folder ".*/missing" does not exist' "$work/err" ||
  fail "--turntable into a missing folder: status $rc"
[ ! -e "$work/bad.webp" ] && [ ! -e "$work/bad.png" ] || fail "a bad command line left a file"
echo "bad --quality and --turntable values: status 2, one line"

# --- a file that takes no byte: status 1, one line; the device stays
ln -s /dev/full "$work/full.webp"
run --turntable full.webp --frames 3 "${small[@]}"
[ "$rc" -eq 1 ] || fail "a turntable into /dev/full: status $rc, not 1"
[ "$(cat "$work/err")" = "kelvarin: cannot write \"$work/full.webp\": Zu wenig Speicherplatz" ] ||
  fail "a turntable into /dev/full: not the one line"
[ -c /dev/full ] || fail "/dev/full is gone"

# --- Escape among the keys closes the window before the last frame
run --turntable closed.webp --frames 12 "${small[@]}" --keys "r$(printf '\033')"
[ "$rc" -eq 1 ] || fail "a turntable closed by Escape: status $rc"
grep -qx "kelvarin: no picture: the window was closed after 0 of 12 frames, \"$work/closed.webp\" was not written" \
  "$work/err" || fail "a turntable closed by Escape: not the line"
[ ! -e "$work/closed.webp" ] || fail "a turntable closed by Escape left a file"
echo "a file that cannot be written: status 1; a window closed early: status 1, no file"
echo "PASS"
