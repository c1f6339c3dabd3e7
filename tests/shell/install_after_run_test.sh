#!/usr/bin/env bash
# `cmake --install` after scripts/run.sh, which builds the two programs
# alone: that build must make everything the install takes from the build
# tree, the icons drawn for the desktop among it. A scratch configuration's
# dry run of the targets run.sh builds tells what that build makes, in a
# second and without compiling.
#
#   install_after_run_test.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

read -r -a targets < <(sed -n 's/.*--target \(.*\) --parallel.*/\1/p' "$source_dir/scripts/run.sh")
[ ${#targets[@]} -gt 0 ] || fail "no --target line in scripts/run.sh"

cmake -G Ninja -S "$source_dir" -B "$scratch" -DBUILD_TESTING=OFF -DORVANE_BENCHMARKS=OFF \
  >"$scratch/configure.log" 2>&1 || fail "configure: $(tail -5 "$scratch/configure.log")"
ninja -C "$scratch" -n "${targets[@]}" >"$scratch/dry-run.log" ||
  fail "dry run: $(tail -5 "$scratch/dry-run.log")"
grep -q "Drawing the icon for the desktop" "$scratch/dry-run.log" ||
  fail "building ${targets[*]} leaves out the icons that the install takes"
echo "PASS: building ${targets[*]}, as scripts/run.sh does, draws the icons the install takes"
