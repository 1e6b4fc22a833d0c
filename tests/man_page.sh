#!/usr/bin/env bash
# The man page against the program's own --help: every option of the usage
# line has its entry in OPTIONS (".TP", then the option in bold, its value
# in italics), no entry names an option the program lacks, KEYS has an entry
# for each key of --help, and groff and man render the page without a
# warning.
# Usage: man_page.sh PROGRAM MAN_PAGE
set -u
program=$1 page=$2
fail() { echo "FAIL: $*"; exit 1; }
[ -s "$page" ] || fail "no man page at $page"
usage=$("$program" --help | head -n 1) || fail "kelvarin --help"

# The entry line roff gives each option of the usage line: "[-v|--verbose]"
# becomes "\fB\-v\fR, \fB\-\-verbose\fR", "[--data DIR]" "\fB\-\-data\fR \fIDIR\fR".
entries=$(sed -n '/^\.SH OPTIONS$/,/^\.SH /{/^\.TP$/{n;p}}' "$page")
wanted=$(grep -o '\[[^]]*\]' <<<"$usage" | sed -e 's/^\[//' -e 's/\]$//' | while read -r names value; do
  line=
  IFS='|' read -ra parts <<<"$names"
  for part in "${parts[@]}"; do
    line+="${line:+, }\\fB${part//-/\\-}\\fR"
  done
  [ -n "$value" ] && line+=" \\fI${value//-/\\-}\\fR"
  printf '%s\n' "$line"
done)
[ -n "$wanted" ] || fail "no options in the usage line: $usage"
count=0
while IFS= read -r line; do
  grep -qxF -- "$line" <<<"$entries" || fail "the man page has no entry $line"
  count=$((count + 1))
done <<<"$wanted"
[ "$(grep -c . <<<"$entries")" = "$count" ] || fail "the man page has other entries than the $count options:
$entries"

# KEYS: one entry for each key and mouse line of --help.
help_keys=$("$program" --help | awk '/^Keys \(|^Mouse:/ { on = 1; next } on && /^  [^ ]/ { n++ } END { print n + 0 }')
page_keys=$(sed -n '/^\.SH KEYS$/,/^\.SH /p' "$page" | grep -c '^\.TP$')
[ "$help_keys" -gt 0 ] && [ "$help_keys" = "$page_keys" ] ||
  fail "KEYS has $page_keys entries, --help lists $help_keys keys and mouse gestures"

if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns: $warnings"
fi
if command -v man >/dev/null 2>&1; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns: $warnings"
fi
echo "man_page: all $count options and $help_keys keys of --help have their entry"
