#!/usr/bin/env bash
# Checks how the units of the layer libraries meet, from their objects'
# symbols (what an object defines and what it takes from others):
#  - no circle: no unit uses, through any chain of others, a unit that
#    uses it;
#  - no mutable global of one unit is used by another, apart from the few
#    that the framework's pattern needs (listed below);
#  - no unit of the scene layer shows a failure itself: its units raise or
#    give their load errors, and the form and the program entry (src/app)
#    show them (Application.HandleException);
#  - no global data-file stack: everything is read through the load context
#    that the entry builds and the form owns;
#  - the drawing units (listed below) load nothing and show nothing: they
#    use no symbol of the data files (the stack, the file scope, the
#    readers of files), of the load report or the load context, and no
#    message box (Application.HandleException, SDL's message boxes);
#  - the formats layer reads bytes into plain records: none of its objects
#    calls GL or GLU or the platform's GL binding (OpenGL12), and none of its
#    headers includes a GL header, itself or through the project's headers
#    it includes (read from the sources beside this script).
# Usage: layers.sh LIBRARY.a|OBJECT.o...
set -euo pipefail

# The globals that may be shared: the platform's application object, the GL
# binding's function pointers, and the form object of the framework's
# pattern.
allowed='^(Application|Form1|gl[A-Z][A-Za-z0-9]*)$'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A library is named by its file; an object of its own is the entry's.
layer_of() { case "$1" in *.a) basename "$1" .a ;; *) echo app ;; esac; }

# One line per symbol: unit, kind (D: defined, U: used), type letter, name.
for lib in "$@"; do
  nm -A --no-sort "$lib" 2>/dev/null | awk -v lib="$(layer_of "$lib")" '
    {
      # "lib.a:unit.cpp.o: 0000 T name", "lib.a:unit.cpp.o:  U name", or
      # "dir/unit.cpp.o: ..." for an object of its own (the entry)
      n = split($1, where, ":"); unit = n > 2 ? where[2] : where[1]; sub(/.*\//, "", unit)
      sub(/\.o$/, "", unit); sub(/\.cpp$/, "", unit)
      if (NF == 3) { type = $2; name = $3 } else if (NF == 2) { type = $1; name = $2 } else next
      if (name ~ /^__odr_asan|^__asan|^__ubsan|^__sancov|^_GLOBAL_|^\.L/) next
      if (type == "U") print lib "/" unit, "U", type, name
      else if (type ~ /^[TDBRCVWu]$/) print lib "/" unit, "D", type, name
    }'
done >"$work/symbols"

# Strong definitions only: inline functions and templates are defined (weak)
# in every unit that uses them, so they tie no unit to another.
awk '$2 == "D" && $3 ~ /^[TDBRC]$/ { print $4, $1, $3 }' "$work/symbols" | sort -u >"$work/defined"
awk '$2 == "U" { print $4, $1 }' "$work/symbols" | sort -u >"$work/used"
join "$work/used" "$work/defined" | awk '$2 != $3 { print $2, $3, $4, $1 }' | sort -u >"$work/edges"

status=0

# Mutable globals: objects in a writable section (.data, .bss; not the
# relocated read-only .data.rel.ro) that another unit takes. The compiler's
# own tables (vtables, typeinfo, guards, VTT) are left out.
for lib in "$@"; do
  objdump -t "$lib" | awk -v lib="$(layer_of "$lib")" '
    / file format / { unit = $1; sub(/:$/, "", unit); sub(/.*\//, "", unit); sub(/\.o$/, "", unit); sub(/\.cpp$/, "", unit) }
    $3 == "O" && ($4 ~ /^\.(data|bss)/) && $4 !~ /^\.data\.rel\.ro/ { print $NF, lib "/" unit }'
done | sort -u >"$work/writable"
shared=$(awk '{ print $4, $1, $2 }' "$work/edges" | sort -u | join - "$work/writable" |
  awk '$3 == $4 && $1 !~ /^_ZT[VIST]|^_ZGV|^__odr_asan/ { print $2, $3, $1 }' |
  while read -r user owner name; do
    plain=$(printf '%s\n' "$name" | c++filt | sed -e 's/\[abi:[^]]*\]//g' -e 's/^OpenGL12:://')
    [[ "$plain" =~ $allowed ]] || echo "  $user uses $owner's global $plain"
  done)
if [ -n "$shared" ]; then
  echo "layers: mutable globals used by another unit:"
  printf '%s\n' "$shared"
  status=1
fi

# Failures shown in the scene layer: a unit of its library that takes
# TApplication::HandleException.
showing=$(awk '$2 == "U" && $1 ~ /^libkelvarin_scene\// { print $1, $4 }' "$work/symbols" | sort -u |
  while read -r unit name; do
    case "$(printf '%s\n' "$name" | c++filt)" in
      TApplication::HandleException*) echo "  $unit" ;;
    esac
  done)
if [ -n "$showing" ]; then
  echo "layers: units of the scene layer that show failures themselves (Application.HandleException):"
  printf '%s\n' "$showing"
  status=1
fi

# The drawing units: what a frame draws is prepared before it, so these
# read no file, write no report line and show no message.
drawing_units='MirrorScene|PlayerDraw|GameLookDraw|ModelHelpers|InfoOverlay|TextPanel|Explain|BufferView'
loading='^(TDataFiles|TFileScope|TDataReader|TDataTextFile|TDataFile|TLoadReport|TLoadContext|TLoadAhead|TBinaryFile|TTextFile|TShaderLibrary::Load)\b|^(LoadReport|ReadFoundImage|FindNamedImage|LoadImage|LoadImageFile|LoadFailure|Fetch|UnpackEntry|TApplication::HandleException|SDL_ShowSimpleMessageBox|SDL_ShowMessageBox|SDL_RWFromFile|TTF_OpenFont[A-Za-z]*|fopen|fopen64|open|open64)\b'
drawing_loads=$(awk -v units="^libkelvarin_scene/($drawing_units)\$" '$2 == "U" && $1 ~ units { print $1, $4 }' "$work/symbols" | sort -u |
  while read -r unit name; do
    plain=$(printf '%s\n' "$name" | c++filt)
    if [[ "$plain" =~ $loading ]]; then echo "  $unit uses $plain"; fi
  done)
if [ -n "$drawing_loads" ]; then
  echo "layers: drawing units that load or show something (the prepare step's work):"
  printf '%s\n' "$drawing_loads"
  status=1
fi
for unit in ${drawing_units//|/ }; do
  grep -q "^libkelvarin_scene/$unit " "$work/symbols" || { echo "layers: no drawing unit $unit in the scene layer"; status=1; }
done

# The data-file stack is the load context's: no unit defines a global one.
if awk '$2 == "D" && $4 == "SceneFiles"' "$work/symbols" | grep -q .; then
  echo "layers: a global data-file stack SceneFiles is defined again:"
  awk '$2 == "D" && $4 == "SceneFiles" { print "  " $1 }' "$work/symbols" | sort -u
  status=1
fi

# GL in the formats layer: a GL or GLU function its objects take, or
# anything of the platform's GL binding.
formats_gl=$({
  awk '$2 == "U" && $1 ~ /^libkelvarin_formats\// && $4 ~ /^glu?[A-Z]/ { print $1, $4 }' "$work/symbols"
  awk '$1 ~ /^libkelvarin_formats\// && $2 ~ /\/OpenGL12$/ { print $1, $4 }' "$work/edges"
} | sort -u | while read -r unit name; do echo "  $unit uses $(printf '%s\n' "$name" | c++filt)"; done)
if [ -n "$formats_gl" ]; then
  echo "layers: objects of the formats layer that use GL:"
  printf '%s\n' "$formats_gl"
  status=1
fi
# Its headers, each with the project's headers it includes, on and on (a
# quoted name is looked up in the layer folders; anything else is a system
# header): none may be a GL header.
src=$(cd "$(dirname "$0")/../src" && pwd)
gl_header='^(OpenGL12\.h|GL/.*|OpenGL/.*|SDL_opengl.*\.h)$'
includes_of() { sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/p' "$1"; }
header_gl=$(for header in "$src"/formats/*.h; do
  seen=" " todo=("$header")
  while [ ${#todo[@]} -gt 0 ]; do
    file=${todo[0]} todo=("${todo[@]:1}")
    for name in $(includes_of "$file"); do
      if [[ "$name" =~ $gl_header ]]; then
        echo "  $(basename "$header") includes $name$([ "$file" = "$header" ] || echo " (through $(basename "$file"))")"
        continue
      fi
      for layer in formats files platform; do
        next="$src/$layer/$name"
        if [ -f "$next" ] && [[ "$seen" != *" $next "* ]]; then
          seen="$seen$next "
          todo+=("$next")
        fi
      done
    done
  done
done | sort -u)
if [ -n "$header_gl" ]; then
  echo "layers: headers of the formats layer that include GL:"
  printf '%s\n' "$header_gl"
  status=1
fi

# Circles: tsort names every unit of a loop.
if ! awk '{ print $1, $2 }' "$work/edges" | sort -u | tsort >/dev/null 2>"$work/loops"; then
  echo "layers: units that call each other in a circle:"
  grep -v 'input contains a loop' "$work/loops" | sed 's/^tsort: /  /' | sort -u
  status=1
fi

units=$(awk '{ print $1 }' "$work/symbols" | sort -u | wc -l)
edges=$(awk '{ print $1, $2 }' "$work/edges" | sort -u | wc -l)
[ "$status" -eq 0 ] && echo "layers: $units units, $edges uses between them, no circle, no shared mutable global, no GL in the formats layer, nothing loaded by the drawing units"
exit "$status"
