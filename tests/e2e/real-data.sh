#!/usr/bin/env bash
# The program on real data that nobody on the project made: the two archives
# of a free game that scripts/real-packs fetches, read in place (never
# copied). Headless, with the overlay on and the load report, side by side
# on every CPU:
# - every player in every skin in the game look, and in its first skin in
#   the seed look;
# - every weapon in both looks, held by sarge, with its flash and without,
#   and sarge unarmed, with the mirror's glass off (so that what the weapon
#   adds to the picture is its own colour).
# It asserts that every run ends with status 0, writes its picture and shows
# no message and no sanitizer report; that every mesh of every weapon wears
# an image or a shader; that the load report's "missing" and "untextured"
# lines are exactly the gaps of the data listed below; and, in the pictures,
# that each weapon and each flash adds pixels of its own colours (a weapon
# drawn white, as the program drew every one of them before it read a mesh's
# shader records where the mesh puts them, adds white or grey only). Then
# the pack check over both archives: its status, its lines, its JSON and
# its errors, each a gap of the data.
# Usage: real-data.sh PROGRAM PACKS_DIR PICTURE_DIFF
set -u
program=$(realpath "$1") packs=$(realpath "$2") picture_diff=$(realpath "$3")

source "$(dirname "$0")/common.sh"
e2e_begin timeout xargs nproc
started=$SECONDS
fail() { echo "FAIL: $*"; exit 1; }

# The lines of the load report that name a file the program did not find,
# or a mesh it drew untextured: each is a gap of these two archives, checked
# by hand with `unzip -l` (no entry of that name in any case or with any
# other extension of the image lookup, .tga .jpg .png .bmp).
gaps=(
  # The seed look draws images only. These skin lines name shaders of the
  # players' scripts (pak2-players.pk3:scripts/player_NAME.shader), which the
  # game look draws, and no image of that name is in either archive: the
  # mesh is white in the seed look.
  "image models/players/gargoyle/buh.tga: missing"
  "image models/players/gargoyle/membranecray.tga: missing"
  "image models/players/gargoyle/membranecrayblue.tga: missing"
  "image models/players/gargoyle/membranecrayyellow.tga: missing"
  "image models/players/kyonshi/cuffbeh.tga: missing"
  "image models/players/kyonshi/dress.tga: missing"
  "image models/players/kyonshi/dressblue.tga: missing"
  "image models/players/kyonshi/dressred.tga: missing"
  "image models/players/kyonshi/eyesbeh.tga: missing"
  "image models/players/kyonshi/hairbeh.tga: missing"
  "image models/players/kyonshi/lowerbeh.tga: missing"
  "image models/players/kyonshi/skinbeh.tga: missing"
  "image models/players/kyonshi/sleeve.tga: missing"
  "image models/players/kyonshi/sleeveblue.tga: missing"
  "image models/players/kyonshi/sleevered.tga: missing"
  "image models/players/kyonshi/torsobeh.tga: missing"
  "image models/players/major/buh.tga: missing"
  "image models/players/sorceress/drowhair.tga: missing"
  "image models/players/sorceress/reddrowhair.tga: missing"
  # Weapons without a barrel or a flash model (--list-weapons says so).
  "model models/weapons2/gauntlet/gauntlet_flash.md3: missing"
  "model models/weapons2/grenadel/grenadel_barrel.md3: missing"
  "model models/weapons2/lightning/lightning_barrel.md3: missing"
  "model models/weapons2/plasma/plasma_barrel.md3: missing"
  "model models/weapons2/railgun/railgun_barrel.md3: missing"
  "model models/weapons2/rocketl/rocketl_barrel.md3: missing"
  "model models/weapons2/shotgun/shotgun_barrel.md3: missing"
  # The plasma gun's flash shaders (pak0.pk3:scripts/weapon_plasma.shader)
  # map textures/flares/*.tga, which neither archive holds: the seed look
  # draws the flash white, the game look its shaders with white in place of
  # their first stages.
  "shader models/weapons2/plasma/f_plasmagun2, stage 1: image textures/flares/lava.tga is missing, white is drawn in its place"
  "shader models/weapons2/plasma/f_plasmagun2, stage 2: image textures/flares/flarey.tga is missing, the stage is left out"
  "shader models/weapons2/plasma/f_plasmagun2, stage 3: image textures/flares/twilightflare.tga is missing, the stage is left out"
  "shader models/weapons2/plasma/f_plasmagun3, stage 1: image textures/flares/twilightflare.tga is missing, white is drawn in its place"
  "shader models/weapons2/plasma/f_plasmagun3, stage 2: image textures/flares/twilightflare.tga is missing, the stage is left out"
  "weapon pak0.pk3:models/weapons2/plasma/plasma_flash.md3, mesh Plane.001: untextured (the first image of shader models/weapons2/plasma/f_plasmagun2, textures/flares/lava.tga, is missing)"
  "weapon pak0.pk3:models/weapons2/plasma/plasma_flash.md3, mesh Plane: untextured (the first image of shader models/weapons2/plasma/f_plasmagun3, textures/flares/twilightflare.tga, is missing)"
)
# The flashes that the seed look draws white for want of their images
# (above): the picture check of the flash leaves them out there.
white_seed_flashes=" plasma "
holder=sarge

mkdir -p "$work/runs"
# plan NAME ARGS...: a run of the program, the arguments after the common ones.
plan() { echo "$*" >>"$work/plan"; }

players=$("$program" --pack "$packs" --list-players 2>&1) || fail "--list-players: $players"
while read -r name _ skins; do
  skins=${skins%%  models:*}
  first=
  for skin in ${skins//,/ }; do
    [ -n "$first" ] || first=$skin
    plan "player-$name-$skin-game" --player "$name" --skin "$skin" --look game
  done
  [ -n "$first" ] || fail "$name has no skin: $players"
  plan "player-$name-$first-seed" --player "$name" --skin "$first" --look seed
done <<<"$players"
grep -q "^$holder " <<<"$players" || fail "no player $holder to hold the weapons"

weapons=$("$program" --pack "$packs" --list-weapons 2>&1) || fail "--list-weapons: $weapons"
[ "$(wc -l <<<"$weapons")" -ge 9 ] || fail "fewer weapons than pak0.pk3 holds: $weapons"
for look in seed game; do
  plan "unarmed-$look" --player "$holder" --look "$look" --keys m
  while read -r weapon _; do
    plan "weapon-$weapon-$look" --player "$holder" --look "$look" --keys m --weapon "$weapon"
    plan "flash-$weapon-$look" --player "$holder" --look "$look" --keys m --weapon "$weapon" --flash
  done <<<"$weapons"
done

# One run: headless, the overlay on, the clock held at 1 s (every player
# stands in its idle row, the shaders' waves are still), the load report on.
run_one() {
  local name=$1
  shift
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen timeout 120 \
    "$program" --pack "$packs" --info -v --time 1 --screenshot "runs/$name.png" --frames 1 "$@") \
    >"$work/runs/$name.out" 2>"$work/runs/$name.err"
  echo $? >"$work/runs/$name.rc"
}
export -f run_one
export work program packs
cpus=$(nproc)
xargs -P "$cpus" -L 1 bash -c 'run_one "$@"' _ <"$work/plan"
runs=$(wc -l <"$work/plan")

# Each run: status 0, its picture, no message, no sanitizer report.
while read -r name _; do
  r=$work/runs/$name
  [ "$(cat "$r.rc" 2>/dev/null)" = 0 ] || fail "$name: status $(cat "$r.rc" 2>/dev/null); stderr ends: $(tail -n 5 "$r.err")"
  [ -s "$r.png" ] || fail "$name: no picture"
  ! grep -E 'Sanitizer|runtime error' "$r.err" || fail "$name: a sanitizer report"
  ! grep '^kelvarin: ' "$r.err" || fail "$name: a message"
done <"$work/plan"
echo "$runs runs: status 0, a picture each, no message and no sanitizer report"

# Every mesh of every weapon wears an image or a shader: in the seed look
# each has its line, and it "gets" an image unless it is one of the gaps;
# in the game look a mesh whose line names a shader wears that shader (its
# report line is there).
for look in seed game; do
  while read -r weapon _; do
    r=$work/runs/flash-$weapon-$look.err
    while read -r model count; do
      lines=$(grep -c "^weapon $model, mesh " "$r")
      [ "$lines" = "$count" ] || fail "$weapon ($look): $model has $count meshes, $lines lines of what they wear"
    done < <(sed -nE 's/^model ([^ ]*models\/weapons2\/[^ ]*): ([0-9]+) meshes?, .*/\1 \2/p' "$r")
    grep -q "^weapon .*, mesh " "$r" || fail "$weapon ($look): no line of what its meshes wear"
    while read -r line; do
      [[ $line == *" gets "* ]] || printf '%s\n' "${gaps[@]}" | grep -qxF "$line" ||
        fail "$weapon ($look): $line"
      if [ "$look" = game ] && [[ $line =~ (first\ image\ of\ shader\ )([^,\)]*) ]]; then
        grep -qF -- "shader ${BASH_REMATCH[2]}: " "$r" || fail "$weapon: the game look wears no shader ${BASH_REMATCH[2]}"
      fi
    done < <(grep "^weapon .*, mesh " "$r")
  done <<<"$weapons"
done
echo "every mesh of every weapon wears an image or a shader, in both looks"

# The "missing" and "untextured" lines of every run's report: the gaps, no
# more and no fewer.
found=$(cat "$work"/runs/*.err | grep -E 'missing|untextured' | LC_ALL=C sort -u)
listed=$(printf '%s\n' "${gaps[@]}" | LC_ALL=C sort -u)
if [ "$found" != "$listed" ]; then
  echo "FAIL: the load reports' missing and untextured lines are not the data's gaps listed (< found, > listed):"
  diff <(echo "$found") <(echo "$listed")
  exit 1
fi
echo "the load reports' $(wc -l <<<"$found") missing and untextured lines are the data's gaps listed"

# The pictures, below the overlay: each weapon adds pixels to its holder's
# picture, enough of them coloured (a weapon drawn white adds white in the
# seed look and lit greys in the game look, none coloured); each flash adds
# pixels to its weapon's, coloured in the game look (its shaders' colours),
# of many colours in the seed look (the muzzle images are grey; one drawn
# white adds a single colour).
below=(0 220 808 414)
for look in seed game; do
  while read -r weapon parts; do
    read -r _ n _ coloured _ colours < <("$picture_diff" "$work/runs/weapon-$weapon-$look.png" \
      "$work/runs/unarmed-$look.png" "${below[@]}") || fail "$weapon ($look): the pictures cannot be compared"
    [ "$n" -ge 500 ] && [ "$coloured" -ge 50 ] ||
      fail "$weapon ($look): the weapon adds $n pixels, $coloured of them coloured"
    [[ $parts == *flash* ]] || continue
    [ "$look" = seed ] && [[ $white_seed_flashes == *" $weapon "* ]] && continue
    read -r _ n _ coloured _ colours < <("$picture_diff" "$work/runs/flash-$weapon-$look.png" \
      "$work/runs/weapon-$weapon-$look.png" "${below[@]}") || fail "$weapon ($look): the pictures cannot be compared"
    if [ "$look" = game ]; then
      [ "$n" -ge 200 ] && [ "$coloured" -ge 50 ] || fail "$weapon: the flash adds $n pixels, $coloured of them coloured"
    else
      [ "$n" -ge 200 ] && [ "$colours" -ge 20 ] || fail "$weapon (seed): the flash adds $n pixels of $colours colours"
    fi
  done <<<"$weapons"
done
echo "each weapon and each flash adds pixels of its own colours, in both looks"
# The pack check over both archives, as lines and as JSON (read back with
# the JSON library, check_json beside picture_diff): status 1, for the
# errors below; every player and weapon counted; the lines, the document
# and the summary telling the same problems. The errors are the data's own,
# checked by hand in the archives' bytes: tony's two meshes of 0 vertices
# and 0 triangles, and the plasma gun's flash stages mapping
# textures/flares/*.tga, which neither archive holds.
check_json=$(dirname "$picture_diff")/check_json
errors_listed=(
  "error missing-image pak0.pk3:scripts/weapon_plasma.shader 1"
  "error missing-image pak0.pk3:scripts/weapon_plasma.shader 1"
  "error missing-image pak0.pk3:scripts/weapon_plasma.shader 1"
  "error missing-image pak0.pk3:scripts/weapon_plasma.shader 26"
  "error missing-image pak0.pk3:scripts/weapon_plasma.shader 26"
  "error skipped-mesh pak2-players.pk3:models/players/tony/lower.md3 0"
  "error skipped-mesh pak2-players.pk3:models/players/tony/upper.md3 0"
)
nplayers=$(wc -l <<<"$players") nweapons=$(wc -l <<<"$weapons")
[ "$nplayers" = 14 ] || fail "--list-players lists $nplayers players, not the 14 of pak2-players.pk3"
for json in "" --json; do
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 "$program" --pack "$packs" --check $json) \
    >"$work/check$json.out" 2>"$work/check$json.err"
  rc=$?
  [ "$rc" = 1 ] || fail "--check $json: status $rc, not 1; stderr: $(tail -n 5 "$work/check$json.err")"
  [ ! -s "$work/check$json.err" ] || fail "--check $json: stderr: $(tail -n 5 "$work/check$json.err")"
done
"$check_json" <"$work/check--json.out" >"$work/check.said" || fail "--check --json: the document does not parse"
read -r _ p _ w _ n _ e _ k <"$work/check.said"
[ "$p" = "$nplayers" ] && [ "$w" = "$nweapons" ] ||
  fail "--check --json: $p players and $w weapons, not $nplayers and $nweapons"
[ "$n" = $((e + k)) ] || fail "--check --json: $n problems, $e errors and $k warnings"
found=$(grep '^error ' "$work/check.said" | LC_ALL=C sort)
listed=$(printf '%s\n' "${errors_listed[@]}" | LC_ALL=C sort)
if [ "$found" != "$listed" ]; then
  echo "FAIL: the check's errors are not the data's listed (< found, > listed):"
  diff <(echo "$found") <(echo "$listed")
  exit 1
fi
summary="checked $nplayers players, $nweapons weapons: $e errors, $k warnings"
[ "$(tail -n 1 "$work/check.out")" = "$summary" ] || fail "--check: the summary is not \"$summary\": $(tail -n 1 "$work/check.out")"
[ "$(grep -c '^error  ' "$work/check.out")" = "$e" ] && [ "$(grep -c '^warning  ' "$work/check.out")" = "$k" ] &&
  [ "$(wc -l <"$work/check.out")" = $((n + 1)) ] || fail "--check: its lines are not the document's $e errors and $k warnings"
echo "--check over both archives: status 1, $summary, the lines and the JSON alike, the errors the data's own"

echo "real-data check: $runs runs on $cpus CPUs in $((SECONDS - started)) s"
