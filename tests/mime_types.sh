#!/usr/bin/env bash
# The file types the package installs for the shared MIME database: the
# XML parses, and update-mime-database, given Debian's own database and
# this file, takes it without a word and names *.pk3 a kind of zip and
# *.md3 by its glob and its first bytes; neither glob is one that Debian's
# database already gives a type. The desktop entry opens a file of both
# types. A fresh install holds the file where the database looks.
# Usage: mime_types.sh SOURCE_DIR CMAKE BUILD_DIR
set -u
source_dir=$1 cmake=$2 build=$3
xml=$source_dir/packaging/kelvarin.xml desktop=$source_dir/packaging/kelvarin.desktop
system=/usr/share/mime/packages/freedesktop.org.xml
fail() { echo "FAIL: $*"; exit 1; }
for tool in xmllint update-mime-database; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps installs it)"
done
[ -f "$system" ] || fail "$system is missing (shared-mime-info)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

xmllint --noout "$xml" || fail "$xml does not parse"
# The globs, read back from the XML itself.
globs=$(xmllint --xpath '//*[local-name()="glob"]/@pattern' "$xml" | tr -s ' ' '\n' | sed -n 's/^pattern="\(.*\)"$/\1/p' | sort | tr '\n' ' ')
[ "$globs" = "*.md3 *.pk3 " ] || fail "the globs are \"$globs\", not *.md3 and *.pk3"
for glob in '\*\.pk3' '\*\.md3'; do
  ! grep -qi "pattern=\"$glob\"" "$system" || fail "Debian's database gives $glob a type already"
done
for type in application/x-pk3 model/x-md3; do
  ! grep -q "type=\"$type\"" "$system" || fail "Debian's database has $type already"
done

mkdir -p "$work/mime/packages"
cp "$system" "$xml" "$work/mime/packages/"
XDG_DATA_HOME=$work XDG_DATA_DIRS=$work update-mime-database "$work/mime" >"$work/out" 2>&1 || { cat "$work/out"; fail "update-mime-database failed"; }
[ ! -s "$work/out" ] || { cat "$work/out"; fail "update-mime-database warned"; }
grep -q '^[0-9]*:application/x-pk3:\*\.pk3$' "$work/mime/globs2" || fail "globs2 has no *.pk3 for application/x-pk3"
grep -q '^[0-9]*:model/x-md3:\*\.md3$' "$work/mime/globs2" || fail "globs2 has no *.md3 for model/x-md3"
grep -qx 'application/x-pk3 application/zip' "$work/mime/subclasses" || fail "application/x-pk3 is no kind of zip"
grep -aq 'IDP3' "$work/mime/magic" || fail "the magic has no IDP3"
grep -aq '\[50:model/x-md3\]' "$work/mime/magic" || fail "the magic names no model/x-md3"

grep -qx 'Exec=kelvarin %f' "$desktop" || fail "the desktop entry does not hand the file over (Exec=kelvarin %f)"
grep -qx 'MimeType=application/x-pk3;model/x-md3;' "$desktop" || fail "the desktop entry names other MIME types"

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null || fail "the install failed"
cmp -s "$xml" "$work/prefix/share/mime/packages/kelvarin.xml" || fail "the install has no share/mime/packages/kelvarin.xml"
echo "PASS: application/x-pk3 (*.pk3, a zip) and model/x-md3 (*.md3, IDP3), taken by update-mime-database; the desktop entry opens both"
