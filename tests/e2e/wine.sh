#!/usr/bin/env bash
# The Windows program of the zip under Wine, on an Xvfb display of its own
# with Mesa's GL, beside the Linux program:
#  - the zip holds the exe, the sample data, the text panel's font (the
#    Linux build's file), the README with the documents of docs/ and the
#    licence texts;
#  - --version and --help print what the Linux program prints;
#  - the still pose of the sample data at 808x634 is byte for byte the
#    Linux program's picture, and so is the same with the info overlay,
#    but for its frame rate's line, which the wall clock measures;
#  - started in another folder without --data, it finds the data beside
#    the exe and draws the same picture;
#  - a pack of scripts/make-packs given by a Windows path with backslashes
#    (Z:\...) draws and is listed as on Linux;
#  - names outside the ANSI code page (ä, ü, CJK letters) work in --data,
#    --pack, --player, --screenshot, a skin's image name and a player's name
#    in a pack, and are printed in UTF-8;
#  - a broken file in a screenshot run ends it at once with status 1 and
#    the message on stderr, rather than waiting at a message box;
#  - a turntable (--turntable) read back with libwebp's demuxer (the Linux
#    build's webp_frames) has the frames, size and durations asked for,
#    lossless, its first frame the Linux program's screenshot of that pose
#    and every frame the Linux program's; --quality makes it lossy.
# Usage: wine.sh LINUX_PROGRAM LINUX_DATA [ZIP]
#   (ZIP: default build/windows/kelvarin-*-windows-x64.zip; the reader
#   webp_frames is taken from tests/ beside LINUX_PROGRAM, or $WEBP_FRAMES)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
linux=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
linux_data=$(cd "$2" && pwd)
zip=${3:-$(ls "$root"/build/windows/kelvarin-*-windows-x64.zip 2>/dev/null | head -n 1)}
wine_run=$root/scripts/windows/wine-run
webp_frames=${WEBP_FRAMES:-$(dirname "$linux")/tests/webp_frames}
# The fixed pose: the animation's clock held at its start.
still='--time=0'

for tool in wine Xvfb unzip zip cmp timeout convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ -f "$zip" ] || { echo "FAIL: no zip (scripts/windows-build makes it)"; exit 1; }
[ -x "$webp_frames" ] || { echo "FAIL: no $webp_frames (the Linux build's tests make it)"; exit 1; }

# An X server of our own (tests/e2e/common.sh); Wine ends before it goes.
source "$(dirname "$0")/common.sh"
start_x_server

export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wine}
# The Unix names are UTF-8; Wine reads the command line and file names so.
export LC_ALL=C.UTF-8
export ASAN_OPTIONS=detect_leaks=0
work=$(mktemp -d)
finish() { wineserver -w 2>/dev/null; stop_x_server; rm -rf "$work"; }
trap finish EXIT
# A Wine started before without a display would be taken up again.
wineserver -w 2>/dev/null
fail() {
  echo "FAIL: $*"
  echo "--- stdout:"; cat "$work/out" 2>/dev/null
  echo "--- stderr:"; cat "$work/err" 2>/dev/null
  exit 1
}

unzip -q "$zip" -d "$work/zip"
app=$(ls -d "$work"/zip/kelvarin-*-windows-x64)
exe=$app/kelvarin.exe
[ -f "$exe" ] && [ -f "$app/texture02.jpg" ] && [ -f "$app/md3/lower.md3" ] && [ -f "$app/README.md" ] &&
  [ -f "$app/licenses/SDL2.txt" ] && grep -qs 'Copyright (c) 2010, Google Inc.' "$app/licenses/libwebp.txt" ||
  fail "the zip lacks the exe, the sample data, the README or the licences (SDL2's, libwebp's)"
# The text panel's font, the same file as the Linux build's, with its
# licence and those of SDL2_ttf and FreeType.
cmp -s "$app/fonts/DejaVuSansMono.ttf" "$linux_data/fonts/DejaVuSansMono.ttf" &&
  [ -s "$app/licenses/DejaVu-fonts.txt" ] && [ -s "$app/licenses/SDL2_ttf.txt" ] &&
  grep -qs 'The FreeType Project LICENSE' "$app/licenses/freetype.txt" ||
  fail "the zip lacks the text panel's font (as the Linux build's) or the licences of the font, SDL2_ttf or FreeType"
# The documents the README links to, as the tree has them.
for doc in "$root"/docs/*.md; do
  cmp -s "$doc" "$app/docs/$(basename "$doc")" || fail "the zip lacks docs/$(basename "$doc") as the tree has it"
done
echo "the zip: the exe, the sample data, the font as the Linux build's, the README, docs/*.md and the licences"

# win ARGS...: the exe in $work, bounded in time; sets rc, and $work/out and
# $work/err without the carriage returns of Windows' text mode.
win() {
  (cd "$work" && exec timeout 60 "$wine_run" "$exe" "$@") >"$work/out.raw" 2>"$work/err.raw"
  rc=$?
  tr -d '\r' <"$work/out.raw" >"$work/out"
  tr -d '\r' <"$work/err.raw" >"$work/err"
}
# lin ARGS...: the Linux program, headless, in $work; its output in
# $work/lin.out and $work/lin.err.
lin() {
  (cd "$work" && exec env -u DISPLAY timeout 60 "$linux" "$@") >"$work/lin.out" 2>"$work/lin.err"
  lrc=$?
}
same_output() { cmp -s "$work/out" "$work/lin.out" && cmp -s "$work/err" "$work/lin.err"; }
# The Windows path of a Unix one on Wine's drive Z:.
zpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# --- what it prints
for args in --version --help; do
  win $args
  lin $args
  [ "$rc" -eq 0 ] && [ "$lrc" -eq 0 ] || fail "$args: status $rc (Linux $lrc)"
  same_output || fail "$args: not what the Linux program prints"
done
echo "--version and --help: as on Linux"

# --- the still pose, byte for byte
win --data "$app" "$still" --size 808x634 --screenshot win.png
[ "$rc" -eq 0 ] || fail "the still pose: status $rc"
lin --data "$linux_data" "$still" --size 808x634 --screenshot lin.png
[ "$lrc" -eq 0 ] || fail "the still pose on Linux: status $lrc"
same_output || fail "the still pose: not the Linux program's messages"
cmp -s "$work/win.png" "$work/lin.png" || fail "the still pose differs from the Linux program's picture"
echo "the still pose: the Linux program's picture, byte for byte"

# --- the info overlay: SDL2_ttf and FreeType of the exe draw its text
win --data "$app" "$still" --info --size 808x634 --screenshot win-info.png
[ "$rc" -eq 0 ] && [ ! -s "$work/err" ] || fail "the info overlay: status $rc"
lin --data "$linux_data" "$still" --info --size 808x634 --screenshot lin-info.png
cmp -s "$work/win-info.png" "$work/win.png" && fail "the info overlay: the picture without it"
# The overlay's last line, the frame rate, is measured by the wall clock
# every second from the window's start: a start slower than a second shows
# a rate where the other shows "measuring". Nothing else may differ.
if cmp -s "$work/win-info.png" "$work/lin-info.png"; then
  echo "the info overlay: the Linux program's picture, byte for byte"
else
  box() { convert "$1" "$2" -compose difference -composite -threshold 0 -trim -format '%w %h %X %Y\n' info:; }
  read -r dw dh dx dy < <(box "$work/win-info.png" "$work/lin-info.png")
  read -r fw fh fx fy < <(box "$work/lin-info.png" "$work/lin.png")
  [ "$dh" -le 20 ] && [ $((${dy#+} + dh)) -ge $((${fy#+} + fh - 24)) ] && [ $((${dx#+} + dw)) -le $((${fx#+} + fw)) ] ||
    fail "the info overlay differs from the Linux program's picture (in ${dw}x${dh}${dx}${dy}, the panel ${fw}x${fh}${fx}${fy})"
  echo "the info overlay: the Linux program's picture but for the frame rate's line (${dw}x${dh}${dx}${dy})"
fi

# --- from another folder without --data: the data beside the exe
win "$still" --size 808x634 --screenshot anywhere.png
[ "$rc" -eq 0 ] && [ ! -s "$work/err" ] || fail "from another folder without --data: status $rc, or a message"
cmp -s "$work/anywhere.png" "$work/win.png" || fail "from another folder without --data: not the picture"
win -v "$still" --size 808x634 --screenshot anywhere.png
head -n 1 "$work/err" | grep -qE '^data folder "Z:\\.*\\kelvarin-[^\\]*-windows-x64": the working directory "Z:\\.*" holds no room texture and no md3/$' ||
  fail "from another folder, -v: the data folder beside the exe is not named first"
echo "from another folder without --data: the data beside the exe, the same picture"

# --- a pack by a Windows path with backslashes
bash "$root/scripts/make-packs" "$linux_data" "$work/packs/game" >/dev/null || fail "make-packs"
pak=$work/packs/game/pak0.pk3
win --data "$app" --pack "$(zpath "$pak")" --player robot "$still" --size 480x360 --screenshot robot.png
[ "$rc" -eq 0 ] || fail "a pack by Z:\\ path: status $rc"
lin --data "$linux_data" --pack "$pak" --player robot "$still" --size 480x360 --screenshot robot-lin.png
cmp -s "$work/robot.png" "$work/robot-lin.png" || fail "the pack's player differs from the Linux program's picture"
win --pack "$(zpath "$work/packs/game")" --list-players
lin --pack "$work/packs/game" --list-players
[ "$rc" -eq 0 ] && grep -q '^robot  skins: blue, red' "$work/out" && same_output ||
  fail "the packs by Z:\\ path are not listed as on Linux"
echo "a pack by Z:\\ path with backslashes: drawn and listed as on Linux"

# --- names outside the ANSI code page
# A data folder "Däten" whose head skin names "müll.jpg"; the same player as
# the folder "玩家" and in the pack "Spiel-ü/机器人.pk3" as player "机器人";
# pictures into "图片".
cp -r "$app" "$work/Däten"
mv "$work/Däten/md3/head.jpg" "$work/Däten/md3/müll.jpg"
sed -i 's#/head\.jpg#/müll.jpg#' "$work/Däten/md3/head_default.skin"
cp -r "$work/Däten/md3" "$work/玩家"
mkdir -p "$work/图片" "$work/Spiel-ü" "$work/stage/models/players"
cp -r "$work/玩家" "$work/stage/models/players/机器人"
(cd "$work/stage" && zip -qrX "$work/Spiel-ü/机器人.pk3" models)
cp "$pak" "$work/Spiel-ü/玩家包.pk3"

win --data Däten -v "$still" --size 808x634 --screenshot 图片/bild-ä.png
[ "$rc" -eq 0 ] || fail "--data Däten: status $rc"
cmp -s "$work/图片/bild-ä.png" "$work/win.png" || fail "--data Däten, --screenshot 图片/bild-ä.png: not the picture"
grep -qx 'skin md3/head_default.skin, line 1: mesh h_head gets md3/müll.jpg' "$work/err" &&
  grep -qx 'image md3/müll.jpg: 128 x 128, 24 bits' "$work/err" || fail "the skin's image müll.jpg, or its report line"
win --data "$app" --player 玩家 "$still" --size 808x634 --screenshot "$(zpath "$work/图片/玩家.png")"
[ "$rc" -eq 0 ] && cmp -s "$work/图片/玩家.png" "$work/win.png" || fail "--player 玩家: status $rc, or not the picture"
win --data "$app" --pack Spiel-ü/玩家包.pk3 --player robot "$still" --size 480x360 --screenshot 图片/robot-ü.png
[ "$rc" -eq 0 ] && cmp -s "$work/图片/robot-ü.png" "$work/robot.png" || fail "--pack Spiel-ü/玩家包.pk3: status $rc"
win --data "$app" --pack Spiel-ü/机器人.pk3 --player 机器人 --look seed "$still" --size 808x634 --screenshot 图片/机器人.png
[ "$rc" -eq 0 ] && cmp -s "$work/图片/机器人.png" "$work/win.png" || fail "--player 机器人 of a pack: status $rc"
win --pack Spiel-ü/机器人.pk3 --list-players
[ "$rc" -eq 0 ] && [ "$(cat "$work/out")" = "机器人  skins: default  models: 机器人.pk3  levels: 0" ] ||
  fail "--list-players: the player's name in UTF-8"
win --data Nichtdä
[ "$rc" -eq 2 ] && [ "$(cat "$work/err")" = 'kelvarin: --data: the folder "Nichtdä" does not exist' ] ||
  fail "a message naming Nichtdä in UTF-8"
echo "ä, ü and CJK names: --data, --pack, --player, --screenshot, a skin's image, a pack's player, messages"

# --- a broken file in a screenshot run, on a display where a box could show
cp -r "$app" "$work/broken"
printf '\xff\xff\xff\x7f' | dd of="$work/broken/md3/lower.md3" bs=1 seek=76 conv=notrunc 2>/dev/null
win --data broken --screenshot broken.png --frames 3
[ "$rc" -ne 124 ] || fail "a broken file: the screenshot run still waits after 60 s"
[ "$rc" -eq 1 ] || fail "a broken file: status $rc, not 1"
[ "$(cat "$work/err")" = "kelvarin: md3/lower.md3: Versuch hinter dem Dateiende zu lesen" ] ||
  fail "a broken file: not the one message"
[ -f "$work/broken.png" ] || fail "a broken file: no picture"
echo "a broken file in a screenshot run: the message on stderr, status 1, no box"

# --- a turntable, read back by the Linux build's reader
frames() { (cd "$work" && "$webp_frames" "$@") >"$work/frames" 2>&1 || fail "webp_frames $*: $(cat "$work/frames")"; }
has() { grep -qx "$1" "$work/frames" || fail "$2: no line '$1' in: $(cat "$work/frames")"; }
small=(--size 160x120)
win --data "$app" --turntable 图片/turn-ä.webp --frames 6 "${small[@]}"
[ "$rc" -eq 0 ] && [ ! -s "$work/err" ] || fail "--turntable: status $rc, or a message"
lin --data "$linux_data" --turntable lin-turn.webp --frames 6 "${small[@]}"
[ "$lrc" -eq 0 ] || fail "--turntable on Linux: status $lrc"
lin --data "$linux_data" "$still" "${small[@]}" --screenshot lin-small.png
frames 图片/turn-ä.webp --first lin-small.png --same lin-turn.webp
for line in "frames 6" "size 160 x 120" "durations 50" "loop 0" "encoding lossless" "changed 5" \
  "first frame: same as lin-small.png" "frames: same as lin-turn.webp"; do
  has "$line" "--turntable"
done
win --data "$app" --turntable lossy.webp --frames 6 --quality 50 "${small[@]}"
[ "$rc" -eq 0 ] || fail "--turntable --quality 50: status $rc"
frames lossy.webp
has "frames 6" "--quality 50"
has "encoding lossy" "--quality 50"
echo "--turntable: 6 lossless frames of 50 ms, each the Linux program's; --quality 50: lossy"
echo "PASS"
