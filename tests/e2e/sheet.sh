#!/usr/bin/env bash
# --sheet in the real program, headless, on the example packs that
# scripts/make-packs makes: every player in every skin, each cell (cut out
# with ImageMagick) the very picture of --screenshot --frame-player
# --backdrop at that player and skin, the cell's picture size and the same
# look and time (the caption's strip below it is left out here: the unit
# tests compare it with the text panel drawn alone); the sheet's size from
# the columns that fit 2048 pixels; one progress line "sheet: N of M" on
# stderr every ten cells and after the last; --player giving its skins
# alone; a bad --cell ending with status 2 and one line; a player that
# fails to load leaving its cell and status 1, the sheet still written.
# Usage: sheet.sh PROGRAM DATA_DIR WEAPON_DIR SOURCE_DIR
set -u
program=$1 data=$2 weapon=$3 source=$4

source "$(dirname "$0")/common.sh"
e2e_begin timeout zip convert compare identify
fail() {
  echo "FAIL: $*"
  echo "--- stderr:"; cat "$work/err" 2>/dev/null
  exit 1
}
bash "$source/scripts/make-packs" "$data" "$work/game" "$weapon" >/dev/null || fail "make-packs"

# run ARGS...: the program without a display in $work; sets rc.
run() {
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 "$program" --data "$data" "$@") >"$work/out" 2>"$work/err"
  rc=$?
}

# --- the whole sheet, each cell the framed screenshot
run --pack game --sheet sheet.png --cell 160x200 --time 0.5
[ "$rc" -eq 0 ] || fail "the sheet of the example packs: status $rc"
cells=("kelvarin default" "robot blue" "robot red")
[ "$(cat "$work/err")" = "sheet: 3 of 3" ] || fail "progress: '$(cat "$work/err")'"
[ "$(identify -format '%w %h' "$work/sheet.png")" = "480 200" ] || fail "size $(identify -format '%w %h' "$work/sheet.png")"
i=0
for cell in "${cells[@]}"; do
  read -r player skin <<<"$cell"
  run --pack game --player "$player" --skin "$skin" --frame-player --backdrop grey --time 0.5 --size 160x160 \
    --screenshot "shot-$i.png"
  [ "$rc" -eq 0 ] || fail "the screenshot of $player/$skin: status $rc"
  convert "$work/sheet.png" -crop "160x160+$((i * 160))+0" +repage "$work/cell-$i.png"
  differ=$(compare -metric AE "$work/cell-$i.png" "$work/shot-$i.png" null: 2>&1)
  [ "$differ" = "0" ] || fail "$player/$skin: $differ pixels differ from its screenshot"
  i=$((i + 1))
done
echo "3 cells, each the framed screenshot of its player and skin; one progress line"

# --- the columns for 2048: 700 wide fits 2 a row, so 3 cells make two rows
run --pack game --sheet wide.png --cell 700x100 --look seed
[ "$rc" -eq 0 ] || fail "700x100 cells: status $rc"
[ "$(identify -format '%w %h' "$work/wide.png")" = "1400 200" ] || fail "700 wide: $(identify -format '%w %h' "$work/wide.png")"
echo "cells 700 wide: two columns, two rows"

# --- --player: its skins alone
run --pack game --player robot --sheet robot.png --cell 100x100
[ "$rc" -eq 0 ] && [ "$(identify -format '%w %h' "$work/robot.png")" = "200 100" ] || fail "--player robot: status $rc"
echo "--player robot: its two skins"

# --- a bad --cell: status 2, one line, no file
for bad in 20x100 100x30 axb 3000x100; do
  run --pack game --sheet bad.png --cell "$bad"
  [ "$rc" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^kelvarin: --cell: \"$bad\"" "$work/err" ||
    fail "--cell $bad: status $rc"
  [ ! -e "$work/bad.png" ] || fail "--cell $bad left a file"
done
echo "a bad --cell: status 2, one line"

# --- a player that fails: its line, its cell, status 1, the sheet written
mkdir -p "$work/broken/models/players/broken"
cp "$data"/md3/* "$work/broken/models/players/broken/"
printf 'IDP3' >"$work/broken/models/players/broken/upper.md3"
run --pack game --pack broken --sheet failed.png --cell 100x100
[ "$rc" -eq 1 ] || fail "a broken player: status $rc"
grep -q "upper.md3" "$work/err" || fail "a broken player: no line naming upper.md3"
grep -qx "sheet: 4 of 4" "$work/err" || fail "a broken player: the sheet did not go on"
[ "$(identify -format '%w %h' "$work/failed.png")" = "400 100" ] || fail "a broken player: no sheet of 4 cells"
echo "a broken player: its line, status 1, the sheet of all four written"
