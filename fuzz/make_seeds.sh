#!/usr/bin/env bash
# Makes the committed fuzz seeds in fuzz/seeds: small cjpeg files of each
# layout, files sent in several scans, a sampling the output cannot draw, a
# frame without a scan, table segments longer than 32767 bytes or shorter
# than their tables, and sequences of files for multi_decode_fuzzer. Each
# seed starts with the flags byte of the fuzz input (display choices).
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=fuzz/seeds
fixtures=tests/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$seeds"
rm -f "$seeds"/*

c++ -std=c++20 -O2 -o "$work/draw_picture" data/draw_picture.cpp
"$work/draw_picture" pattern 24 20 > "$work/picture.ppm"

# seed NAME FLAGS: the flags byte, then standard input.
seed() {
  { printf "\\x$2"; cat; } > "$seeds/$1"
}

# Byte offset of the first marker with the given code byte (hex) in a file.
marker_offset() {
  LC_ALL=C grep -obUaP "\\xff\\x$2" "$1" | head -1 | cut -d: -f1
}

for options in "-sample 2x2" "-sample 2x1" "-sample 1x1" "-grayscale" "-sample 2x2 -restart 1B" \
  "-quality 20"; do
  # shellcheck disable=SC2086
  name=cjpeg$(echo $options | tr -d ' -')
  # shellcheck disable=SC2086
  cjpeg $options "$work/picture.ppm" | seed "$name" 00
done
cjpeg -sample 1x2 "$work/picture.ppm" | seed sampling_1x2 00
# Kinds that all_kinds_fuzzer takes through libjpeg.
cjpeg -sample 2x2 -progressive "$work/picture.ppm" | seed progressive_420 00
cjpeg -sample 1x1 -arithmetic "$work/picture.ppm" | seed arithmetic_444_half 02
cjpeg -sample 4x1 -progressive -arithmetic "$work/picture.ppm" | seed progressive_arithmetic_4x1 00
seed scans_420_each 00 < "$fixtures/scans_420_33x31_each.jpg"
seed scans_444_reversed_restart_half 02 < "$fixtures/scans_444_33x31_reversed_restart1.jpg"

# SOI, a DQT, a 4000 x 4000 gray frame header and EOI: no scan at all. The
# picture, 16 MB, is as large as the fuzz checks let a picture be.
{
  printf '\xff\xd8\xff\xdb\x00\x43\x00'
  head -c 64 /dev/zero | tr '\0' '\1'
  printf '\xff\xc0\x00\x0b\x08\x0f\xa0\x0f\xa0\x01\x01\x11\x00\xff\xd9'
} | seed frame_without_scan 00

cjpeg -grayscale "$work/picture.ppm" > "$work/gray.jpg"
sof=$(marker_offset "$work/gray.jpg" c0)
# A DQT of length 3 followed by a table's 64 values.
{
  printf '\xff\xd8\xff\xdb\x00\x03\x00'
  head -c 64 /dev/zero | tr '\0' '\10'
  tail -c +3 "$work/gray.jpg"
} | seed dqt_shorter_than_its_table 00
# 256 tables of 16-bit entries in one DQT of 33026 bytes, before the frame.
{
  head -c "$sof" "$work/gray.jpg"
  printf '\xff\xdb\x81\x02'
  for _ in $(seq 256); do
    printf '\x10'
    head -c 128 /dev/zero | tr '\0' '\4'
  done
  tail -c +$((sof + 1)) "$work/gray.jpg"
} | seed dqt_of_33026_bytes 00

# Sequences: a gray file, then files whose decode must not depend on it.
separator='--next file--'
{ printf '\x00'; cat "$work/gray.jpg"; printf '%s\x00' "$separator"
  cat "$fixtures/scans_420_33x31_ycb_cr.jpg"; } > "$seeds/sequence_gray_then_scans"
{ printf '\x00'; cat "$fixtures/420_33x31.jpg"; printf '%s\x02' "$separator"
  tail -c +$((sof + 1)) "$work/gray.jpg" | { printf '\xff\xd8'; cat; }
  printf '%s\x01' "$separator"; cat "$fixtures/scans_422_33x31_each.jpg"; } \
  > "$seeds/sequence_colour_then_tableless_then_scans"
