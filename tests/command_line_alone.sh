#!/usr/bin/env bash
# The command line stands alone: kelvarin_command_line, built from the
# parser, the option table and the run time only, links neither SDL nor GL,
# and answers every command line that ends before start-up as kelvarin does
# (the same output on stdout and stderr, the same status).
# Usage: command_line_alone.sh COMMAND_LINE_PROGRAM KELVARIN
set -u
alone=$1 program=$2
fail() { echo "FAIL: $*"; exit 1; }

libraries=$(ldd "$alone") || fail "ldd cannot read $alone"
if grep -Eiq 'libSDL2|lib(GL|GLU|GLX|EGL|OpenGL)\.' <<<"$libraries"; then
  fail "$alone links SDL or GL:"$'\n'"$libraries"
fi
if nm -u "$alone" | grep -Eq ' (SDL_|gl[A-Z]|glu[A-Z])'; then fail "$alone takes SDL or GL symbols"; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cases=(
  "--help" "-h" "--version"
  "--frobnicate" "stray" "-"
  "--legs TORSO_STAND" "--torso LEGS_RUN" "--legs 25" "--legs -1" "--legs nosuch"
  "--torso BOTH_DEATH1 --legs LEGS_RUN" "--size 0x5" "--size 808" "--lod 3" "--skin a/b"
  "--keys" "--data /nonexistent/folder" "--frames 0" "--verbose=1" "--skin x --skin y"
  "--look plain" "--look" "--time -1" "--time 1e7" "--time nan" "--time 2s"
  "--weapon a/b" "--weapon" "--flash=1" "--flash --list-weapons=x"
  "--turn 400" "--turn" "--camera 1,2" "--camera 325,95,25" "--camera 325,10,25 --frame-player"
  "--backdrop purple" "--backdrop #12" "gone.pk3" "gone.md3"
  "--json" "--check --keys x" "--check -v" "--check=1"
)
for args in "${cases[@]}"; do
  # shellcheck disable=SC2086  # the arguments are split on purpose
  "$alone" $args >"$work/alone.out" 2>"$work/alone.err"
  alone_status=$?
  # shellcheck disable=SC2086
  "$program" $args >"$work/program.out" 2>"$work/program.err"
  program_status=$?
  [ "$alone_status" -eq "$program_status" ] || fail "$args: status $alone_status, kelvarin's $program_status"
  cmp -s "$work/alone.out" "$work/program.out" || fail "$args: stdout differs from kelvarin's"
  cmp -s "$work/alone.err" "$work/program.err" || fail "$args: stderr differs from kelvarin's"
done
# And a good line it takes as kelvarin would start with it.
"$alone" --legs BOTH_DEAD2 --skin red --size 320x200 --keys " ." --look game --time 2.5 >"$work/good.out" ||
  fail "a good line failed"
printf '%s\n' "player: md3/" "skin: red" "legs: BOTH_DEAD2" "torso: BOTH_DEAD2" "keys:  ." "size: 320 x 200 (client)" \
  "level of detail: 0" "look: game" "time: 2.5" | cmp -s - "$work/good.out" ||
  { cat "$work/good.out"; fail "the good line reads otherwise"; }
# A view given, and a bare pack.
touch "$work/p.pk3"
"$alone" --turn -90.5 --camera 145,-20,12,1,2.5,3 --backdrop "#0a0B0c" "$work/p.pk3" >"$work/view.out" ||
  fail "a good line of a view failed"
printf '%s\n' "player: md3/" "skin: default" "legs: LEGS_IDLE" "torso: TORSO_STAND" "keys: " "size: 808 x 634" \
  "level of detail: 0" "look: game" "turn: -90.5" "camera: 145,-20,12,1,2.5,3,0" "backdrop: #0A0B0C" \
  "pack: $work/p.pk3" | cmp -s - "$work/view.out" ||
  { cat "$work/view.out"; fail "the good line of a view reads otherwise"; }
echo "PASS: ${#cases[@]} command lines answered as kelvarin answers them"
