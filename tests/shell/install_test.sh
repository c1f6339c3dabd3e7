#!/usr/bin/env bash
# What `cmake --install` puts down: both programs stripped, the manual
# pages, the launcher entry, and the icon at every size and as SVG, each
# PNG the 32-pixel one enlarged without smoothing where the factor is whole.
#
#   install_test.sh BUILD_DIR
set -euo pipefail

build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 ||
  fail "install: $(cat "$prefix.log")"
rm -f "$prefix.log"

for program in orvane orvane-convert; do
  binary="$prefix/bin/$program"
  [ -x "$binary" ] || fail "no $binary"
  if readelf -S "$binary" | grep -qE '\.(symtab|debug_info)'; then
    fail "$program is installed with its symbols"
  fi
done
for page in orvane.1 orvane-convert.1; do
  [ -f "$prefix/share/man/man1/$page" ] || fail "no manual page $page"
done
[ -f "$prefix/share/applications/orvane.desktop" ] || fail "no launcher entry"

icons="$prefix/share/icons/hicolor"
for size in 32 48 64 128 256; do
  icon="$icons/${size}x${size}/apps/orvane.png"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not ${size}x${size}"
done
for size in 64 128 256; do
  convert "$icons/32x32/apps/orvane.png" -filter point -resize "${size}x${size}" \
    "$prefix/design-$size.png"
  different=$(compare -metric AE "$icons/${size}x${size}/apps/orvane.png" \
    "$prefix/design-$size.png" null: 2>&1 || true)
  [ "$different" = "0" ] || fail "the $size-pixel icon differs from the design in $different pixels"
done
svg="$icons/scalable/apps/orvane.svg"
grep -q 'viewBox="0 0 32 32"' "$svg" || fail "$svg is not the 32-unit design"
# One rectangle per run of a colour: as many squares as the design has
# opaque pixels.
opaque=$(convert "$icons/32x32/apps/orvane.png" -alpha extract -format '%[fx:int(mean*w*h+0.5)]' info:)
covered=$(sed -n 's/.*width="\([0-9]*\)" height="1".*/\1/p' "$svg" | awk '{ sum += $1 } END { print sum }')
[ "$opaque" = "$covered" ] || fail "$svg covers $covered pixels, the design $opaque"
echo "PASS: stripped programs, manual pages, launcher entry and icons at 32 to 256 and SVG"
