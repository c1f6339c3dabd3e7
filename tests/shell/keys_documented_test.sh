#!/usr/bin/env bash
# Every key of the viewer is named by `orvane --help` and in the manual page.
#
#   keys_documented_test.sh ORVANE MANUAL_PAGE
set -euo pipefail

help=$("$1" --help)
manual=$(MANWIDTH=200 man -l "$2" 2>/dev/null || cat "$2")
missing=()
for key in Ctrl+O F5 Ctrl+R Ctrl+Q Ctrl+W F1 N Space P BackSpace F11 F Escape Ctrl+C \
  "Page Up" "Page Down" Home End; do
  grep -qw -- "$key" <<<"$help" || missing+=("'$key' in --help")
  grep -qw -- "$key" <<<"$manual" || missing+=("'$key' in the manual page")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "FAIL: not named: ${missing[*]}" >&2
  exit 1
fi
echo "PASS: every key named in --help and the manual page"
