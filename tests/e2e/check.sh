#!/usr/bin/env bash
# The pack check of the real program: it runs without a display and without
# SDL's video (a driver that does not exist would fail any start of it),
# prints one line per problem and the summary, or one JSON document with
# --json, and ends with status 0 without errors, 1 with errors, 2 for a
# usage error. On the sample data (whose player lacks team skins and an
# icon, and names its arms' image in another case), on a copy without the
# head's model, and on a pack of that copy.
# Usage: check.sh PROGRAM DATA_DIR
set -u
program=$1 data=$2

source "$(dirname "$0")/common.sh"
e2e_begin timeout zip
fail() { echo "FAIL: $*"; echo "--- stdout:"; cat "$work/out" 2>/dev/null; echo "--- stderr:"; cat "$work/err" 2>/dev/null; exit 1; }

# run ARGS...: the program in $work, no display, no video driver to be had.
run() {
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=no-such-driver timeout 60 "$program" "$@") \
    >"$work/out" 2>"$work/err"
  rc=$?
}

run --data "$data" --check
[ "$rc" = 0 ] || fail "the sample data: status $rc, not 0 (warnings only)"
[ ! -s "$work/err" ] || fail "the check said something on stderr"
expected='warning  md3/lower_red.skin  the player has no skin red (the games'"'"' team modes dress each player in red or blue)
warning  md3/lower_blue.skin  the player has no skin blue (the games'"'"' team modes dress each player in red or blue)
warning  md3/upper_default.skin:4  Torso.jpg is found only in another case, as md3/torso.jpg (it breaks on a case-sensitive file system)
warning  md3/icon_default.tga  is missing (the game'"'"'s player menu shows it for the skin default)
checked 1 player, 0 weapons: 0 errors, 4 warnings'
[ "$(cat "$work/out")" = "$expected" ] || fail "the sample data's lines differ"

cp -r "$data" "$work/broken"
rm "$work/broken/md3/head.md3"
run --data "$work/broken" --check
[ "$rc" = 1 ] || fail "a missing head: status $rc, not 1"
grep -qxF "error  md3/head.md3  is missing (the games cannot load the player)" "$work/out" || fail "no line of the head"
[ "$(tail -n 1 "$work/out")" = "checked 1 player, 0 weapons: 1 error, 4 warnings" ] || fail "the summary"

# The same player in a pack, by its name, as JSON.
mkdir -p "$work/game/models/players"
cp -r "$work/broken/md3" "$work/game/models/players/robot"
(cd "$work/game" && zip -qr pak0.pk3 models && rm -r models)
run --data "$data" --pack "$work/game" --player robot --check --json
[ "$rc" = 1 ] || fail "--json: status $rc, not 1"
grep -q '"code": "missing-model"' "$work/out" || fail "--json: no missing-model"
grep -q '"file": "models/players/robot/head.md3"' "$work/out" || fail "--json: the file"
grep -q '"errors": 1,' "$work/out" || fail "--json: the count of errors"
grep -q '"player": "robot"' "$work/out" || fail "--json: whose problem"
[ "$(head -c 1 "$work/out")" = "{" ] && [ "$(tail -n 1 "$work/out")" = "}" ] || fail "--json: not one document"
! grep -q '^checked ' "$work/out" || fail "--json: the summary line beside the document"

run --check --screenshot "$work/x.png"
[ "$rc" = 2 ] || fail "--check --screenshot: status $rc, not 2"
[ "$(cat "$work/err")" = "kelvarin: --screenshot: does not go with --check" ] || fail "--check --screenshot: the line"
run --json --data "$data"
[ "$rc" = 2 ] || fail "--json alone: status $rc, not 2"
run --check --data "$data" --player nosuch --pack "$work/game"
[ "$rc" = 2 ] || fail "--check of a player the packs lack: status $rc, not 2"
echo "PASS: --check without a display: lines, summary, JSON and statuses 0, 1 and 2"
