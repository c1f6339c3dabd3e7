#!/usr/bin/env bash
# Fails when a tracked C++ source or header differs from what clang-format
# makes of it under .clang-format, and names the places. `clang-format -i
# FILE...` mends them.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
