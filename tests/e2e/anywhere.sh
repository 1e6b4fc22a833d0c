#!/usr/bin/env bash
# The program started from a folder that holds no data, without --data:
# the build tree's program draws the sample room and player from the build
# tree's data, and a program installed with `cmake --install` into a prefix
# of its own draws them from PREFIX/share/kelvarin, each picture byte for
# byte the one drawn with --data; --verbose names the folder found. A room
# texture missing from the data folder used is named in one line and its
# surfaces are drawn white; a program with no data anywhere names each.
# Usage: anywhere.sh PROGRAM BUILD_DIR DATA_DIR CMAKE
set -u
program=$1 build=$2 data=$3 cmake=$4

source "$(dirname "$0")/common.sh"
e2e_begin convert
# The names the program prints are the system's own.
work=$(cd "$work" && pwd -P)
data=$(cd "$data" && pwd -P)
fail() { echo "FAIL: $*"; echo "--- program stderr:"; cat "$work/err" 2>/dev/null; exit 1; }

# shot PROGRAM FOLDER NAME ARGS...: a still screenshot, drawn headless in
# FOLDER; stderr in $work/err, the status in rc.
shot() {
  local prog=$1 folder=$2 name=$3
  shift 3
  (cd "$folder" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$prog" --keys ' .' --size 320x240 \
    --screenshot "$work/$name.png" "$@") >"$work/out" 2>"$work/err"
  rc=$?
}
# pixel NAME X Y: the colour of a pixel of a picture; white NAME X Y: whether it is white
pixel() { convert "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
white() { [[ "$(pixel "$@")" =~ ^(white|srgb\(255,255,255\))$ ]]; }
# A point of the floor, in front of the mirror and the player.
floor=(40 225)
# from_elsewhere PROGRAM NAME FOLDER WHOSE: PROGRAM started in a folder
# without data draws the picture drawn with --data (into NAME.png), and -v
# names FOLDER first; WHOSE ("the installed") names it in the failures.
from_elsewhere() {
  local prog=$1 name=$2 folder=$3 whose=$4
  shot "$prog" "$work/elsewhere" "$name"
  [ "$rc" = 0 ] && [ ! -s "$work/err" ] || fail "$whose program from another folder (status $rc)"
  cmp -s "$work/reference.png" "$work/$name.png" || fail "$whose program drew another picture"
  shot "$prog" "$work/elsewhere" "$name-v" -v
  [ "$(head -n 1 "$work/err")" = "data folder \"$folder\": the working directory \"$work/elsewhere\" holds no room texture and no md3/" ] ||
    fail "the load report does not name $whose data folder first"
}

mkdir -p "$work/elsewhere"
shot "$program" "$work" reference --data "$data"
[ "$rc" = 0 ] && [ ! -s "$work/err" ] || fail "the picture with --data (status $rc)"
! white reference "${floor[@]}" || fail "the floor of the sample data is white"

# --- the build tree's program from another folder
from_elsewhere "$program" built "$data" "the build tree's"
grep -q '^image texture02.jpg: 256 x 256, 24 bits$' "$work/err" || fail "the load report shows no room texture"
# The room comes from there also when only the player is given.
shot "$program" "$work/elsewhere" player --player "$data/md3"
[ "$rc" = 0 ] && [ ! -s "$work/err" ] || fail "--player from another folder (status $rc)"
cmp -s "$work/reference.png" "$work/player.png" || fail "--player without --data drew another room"
echo "the build tree's program from another folder: the same picture"

# --- installed into a prefix of its own
"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install"; }
for file in bin/kelvarin share/kelvarin/texture02.jpg share/kelvarin/md3/lower.md3 \
  share/kelvarin/fonts/DejaVuSansMono.ttf share/man/man6/kelvarin.6.gz share/applications/kelvarin.desktop \
  share/icons/hicolor/scalable/apps/kelvarin.svg share/doc/kelvarin/copyright share/doc/kelvarin/changelog.gz; do
  [ -e "$work/prefix/$file" ] || fail "the install has no $file"
done
[ ! -e "$work/prefix/share/kelvarin/.stamp" ] || fail "the build's stamp was installed"
from_elsewhere "$work/prefix/bin/kelvarin" installed "$work/prefix/share/kelvarin" "the installed"
echo "the installed program from another folder: the same picture"

# --- a room texture missing from the data folder used: one line, white floor
cp -R "$data" "$work/copy"
rm "$work/copy/floor.jpg"
line="kelvarin: floor.jpg: missing (not in the data folder \"$work/copy\"), the floor and the ceiling are drawn white"
for how in "copy" "$work --data copy"; do
  read -r folder option <<<"$how"
  [ "$folder" = copy ] && folder=$work/copy
  shot "$program" "$folder" missing $option
  [ "$rc" = 0 ] || fail "a missing floor.jpg ($how): status $rc"
  [ "$(cat "$work/err")" = "$line" ] || fail "a missing floor.jpg ($how) was not named in one line"
  white missing "${floor[@]}" || fail "the floor without its texture is $(pixel missing "${floor[@]}")"
done
echo "a missing room texture: named in one line, its surfaces white"

# --- no data anywhere: the program alone, in an empty folder
mkdir -p "$work/alone"
cp "$program" "$work/alone/kelvarin"
shot "$work/alone/kelvarin" "$work/elsewhere" nowhere
[ "$rc" = 0 ] || fail "no data anywhere: status $rc"
looked="\"$work/elsewhere\", \"$work/alone\", \"$work/alone/data\", \"$work/share/kelvarin\""
expected="kelvarin: texture02.jpg: missing (in none of $looked), the mirror glass is drawn white
kelvarin: floor.jpg: missing (in none of $looked), the floor and the ceiling are drawn white
kelvarin: wall.jpg: missing (in none of $looked), the walls are drawn white"
[ "$(cat "$work/err")" = "$expected" ] || fail "no data anywhere: not each room texture named, where it was looked for"
echo "no data anywhere: each room texture named"
echo PASS
