#!/usr/bin/env bash
# Derives the folder include graph from the #include "folder/..." lines of
# the sources and fails when a folder includes from a layer above its own or
# when folders include one another in a circle. With --graph it prints the
# graph (folder -> included folder, number of includes) and checks nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

# Layers from the bottom up: a folder may include only from a lower rank.
# Folders of one rank are independent of each other.
declare -A rank=(
  [memory]=0 [cpu]=0 [text]=0 [platform]=0
  [image]=1 [transform]=1
  [output]=2 [platform/qt]=2
  [decoder]=3
  [kinds]=4
  [shell]=5 [tools]=5 [web]=5
  [data]=6 [benchmarks]=6 [fuzz]=6
  [tests]=7
)

# folder of a path: its first component, or platform/qt for the Qt backend.
folder_of() {
  case $1 in
    platform/qt/*) echo platform/qt ;;
    */*) echo "${1%%/*}" ;;
    *) echo . ;;
  esac
}

edges=$(
  git ls-files --cached --others --exclude-standard '*.h' '*.cpp' | while read -r file; do
    from=$(folder_of "$file")
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file" |
      while read -r included; do
        to=$(folder_of "$included")
        # tests/ includes its helpers by paths relative to tests/.
        if [ ! -e "$included" ]; then continue; fi
        [ "$from" = "$to" ] || echo "$from $to"
      done
  done | sort | uniq -c | awk '{ print $2, $3, $1 }'
)

if [ "${1:-}" = --graph ]; then
  echo "$edges" | awk 'NF { printf "%-12s -> %-12s %3d\n", $1, $2, $3 }'
  exit 0
fi

status=0
while read -r from to _; do
  [ -z "$from" ] && continue
  for f in "$from" "$to"; do
    if [ -z "${rank[$f]+set}" ]; then
      echo "check-layers: folder $f has no layer" >&2
      status=1
    fi
  done
  [ -z "${rank[$from]+set}" ] || [ -z "${rank[$to]+set}" ] && continue
  if [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
    echo "check-layers: $from includes from $to, which is not below it:" >&2
    git grep -n --untracked "#include \"$to/" -- "$from/" | sed 's/^/  /' >&2
    status=1
  fi
done <<<"$edges"

# A circle between folders, found by depth-first search, whatever the ranks.
cycle=$(echo "$edges" | awk '
  NF { adj[$1] = adj[$1] " " $2; nodes[$1]; nodes[$2] }
  function visit(n,    i, k, m, path) {
    state[n] = 1; stack[++depth] = n
    k = split(adj[n], m, " ")
    for (i = 1; i <= k; i++) {
      if (state[m[i]] == 1) {
        path = m[i]
        for (j = depth; stack[j] != m[i]; j--) path = stack[j] " -> " path
        print m[i] " -> " path; return 1
      }
      if (!state[m[i]] && visit(m[i])) return 1
    }
    state[n] = 2; depth--
    return 0
  }
  END { for (n in nodes) if (!state[n] && visit(n)) exit }')
if [ -n "$cycle" ]; then
  echo "check-layers: folders include one another in a circle: $cycle" >&2
  status=1
fi

[ "$status" -eq 0 ] && echo "check-layers: every folder includes only from the layers below it"
exit "$status"
