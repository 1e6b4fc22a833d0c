#!/usr/bin/env bash
# Nothing is read while a frame is drawn: the real program under Xvfb, with
# a trace of file access preloaded (frame_trace, LD_PRELOAD over open,
# openat, fopen, stat and their kin and over the reads of regular files,
# which catches SDL2_ttf, FreeType and libzip too), shows the example packs'
# player with its weapon, and between the start of each frame's drawing
# and its swap no file may be opened or read: in the first frame, in the
# game look, as packs are shown, after k (a skin), n (a weapon), g twice (the seed look and the
# game look again), F5 (the player read again) in the game look, and in the
# overlay's first frame (i). Mesa's shader cache is off
# (MESA_SHADER_CACHE_DISABLE=true), so the driver reads no cache either.
# The loads happen, only outside the frames: the check also asks that the
# packs and the font were read, the font once, and that the frames were
# marked.
# With a third argument "gl", the frames are taken from the GL calls (the
# first glClear to the swap) instead of the program's marks, for a program
# without them.
# Usage: frame_reads.sh PROGRAM TRACE_LIBRARY DATA_DIR WEAPON_DIR SOURCE_DIR [gl]
set -u
program=$1 trace=$2 data=$3 weapon=$4 source=$5 by=${6:-}

source "$(dirname "$0")/common.sh"
e2e_begin Xvfb xdotool xwininfo
fail() { echo "FAIL: $*"; echo "--- program stdout:"; cat "$work/out" 2>/dev/null; echo "--- stderr:"; cat "$work/err" 2>/dev/null; exit 1; }

bash "$source/scripts/make-packs" "$data" "$work/game" "$weapon" >/dev/null || fail "make-packs"
start_x_server

# The sanitizers' run time wants to be first among the preloaded
# libraries; the trace goes first instead, and passes every call on.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:detect_leaks=0
(cd "$work" && exec env LD_PRELOAD="$trace" FRAME_TRACE_LOG="$work/trace" KELVARIN_FRAME_TRACE=1 \
  ${by:+FRAME_TRACE_BY_GL=1} MESA_SHADER_CACHE_DISABLE=true \
  "$program" --data "$data" --pack game/pak0.pk3 --pack game/pak1-patch.pk3 --player kelvarin) \
  >"$work/out" 2>"$work/err" &
pid=$!
wait_window
for _ in $(seq 100); do [[ $(xdotool getwindowname "$win") =~ fps\]$ ]] && break; sleep 0.1; done
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
said() { for _ in $(seq 50); do grep -qF -- "$1" "$work/out" && return 0; sleep 0.1; done; fail "no line \"$1\" on stdout"; }
# Each step shown for a few frames before the next.
step() { xdotool key "$1"; said "$2"; sleep 0.5; }
# Packs show the game look from the first frame.
step k "skin: "
step n "weapon: "
step g "look: seed"
step g "look: game"
step F5 "reload: "
step i "info: on"
xdotool key Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Escape did not close the window"; }
wait "$pid" || fail "the program ended with status $?"

frames=$(grep -c '^outside mark drawing' "$work/trace")
echo "frames traced: $frames; files opened or read: $(grep -vc ' mark ' "$work/trace") outside the frames, $(grep -c '^in-frame' "$work/trace") inside"
[ "$frames" -ge 20 ] || fail "only $frames frames were marked"
if grep -q '^in-frame' "$work/trace"; then
  echo "opened or read while a frame was drawn (how often, what, which file):"
  grep '^in-frame' "$work/trace" | cut -d' ' -f2- | sort | uniq -c | sort -rn | head -20
  fail "files were read while frames were drawn"
fi
grep -q '^outside .*pak0\.pk3' "$work/trace" || fail "the trace saw no read of the packs"
grep -q '^outside .*DejaVuSansMono\.ttf' "$work/trace" || fail "the trace saw no read of the font"
opened=$(grep -Ec '^outside (fopen|open|openat) .*DejaVuSansMono\.ttf$' "$work/trace")
[ "$opened" = 1 ] || fail "the font was opened $opened times, not once"
echo "PASS"
