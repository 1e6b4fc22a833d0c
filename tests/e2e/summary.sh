#!/usr/bin/env bash
# Nothing goes wrong silently: without -v a run whose loading met problems
# says so in one line on stderr, once its first frame (which reads the game
# look's scripts) is drawn; with -v the report tells which, and that line
# is not added; the sample data meets nothing and says nothing. Headless
# screenshot runs of the real program.
# Usage: summary.sh PROGRAM DATA_DIR
set -u
program=$1 data=$2

source "$(dirname "$0")/common.sh"
e2e_begin timeout
fail() { echo "FAIL: $*"; echo "--- stderr:"; cat "$work/err" 2>/dev/null; exit 1; }

run() {
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" --screenshot "$work/shot.png" \
    --frames 2 "$@") >"$work/out" 2>"$work/err"
  rc=$?
}

run --data "$data"
[ "$rc" = 0 ] || fail "the sample data: status $rc"
[ ! -s "$work/err" ] || fail "the sample data says something"
run --data "$data" --look game
[ ! -s "$work/err" ] || fail "the sample data says something in the game look"

# A skin image missing and a script never closed, as a new user met them.
cp -r "$data" "$work/broken"
rm "$work/broken/md3/visor.tga"
mkdir -p "$work/broken/scripts"
printf 'models/players/x/cape\n{\n\t{\n\t\tmap x.tga\n' >"$work/broken/scripts/cape.shader"
run --data "$work/broken"
[ "$rc" = 0 ] || fail "a missing image: status $rc"
[ "$(cat "$work/err")" = "kelvarin: 1 image missing (-v or --check tells which)" ] || fail "the seed look's line"
run --data "$work/broken" --look game
[ "$(cat "$work/err")" = "kelvarin: 1 image missing, 1 script cut short (-v or --check tells which)" ] ||
  fail "the game look's line"
run --data "$work/broken" --look game -v
grep -q '^image md3/visor.tga: missing$' "$work/err" || fail "-v: no report"
! grep -q '^kelvarin: ' "$work/err" || fail "-v: the summary beside the report"

# In the game look a skin line that names a shader needs no image of its
# name: nothing to say; a shader of another name does not stand in.
cp -r "$data" "$work/shader"
rm "$work/shader/md3/visor.tga"
mkdir -p "$work/shader/scripts"
printf 'models/players/kelvarin/visor\n{\n\t{\n\t\tmap $whiteimage\n\t}\n}\n' >"$work/shader/scripts/visor.shader"
run --data "$work/shader" --look game
[ ! -s "$work/err" ] || fail "an image a shader stands in for is counted"
run --data "$work/shader" --look seed
[ "$(cat "$work/err")" = "kelvarin: 1 image missing (-v or --check tells which)" ] || fail "the seed look wears the image"
sed -i 's#^models/players/kelvarin/visor#md3/visor#' "$work/shader/scripts/visor.shader"
run --data "$work/shader" --look game
[ "$(cat "$work/err")" = "kelvarin: 1 image missing (-v or --check tells which)" ] || fail "a shader of another name stands in"
echo "PASS: one line of the problems met without -v, none with -v or without problems"
