#!/usr/bin/env bash
# Fails when libraries of the build depend on each other in a cycle.
#
#   cmake/check-library-cycles.sh BUILD_DIR    the graph of a configured build tree
#   cmake/check-library-cycles.sh --dot FILE   a graph that cmake --graphviz wrote
#
# Every edge of the graph (PUBLIC, PRIVATE and INTERFACE links alike) goes to tsort, which
# refuses a graph with a loop and names the targets on it. Programs cannot be on a cycle, since
# nothing links them, so the whole graph can be checked.
set -euo pipefail

usage() {
    echo "usage: $0 BUILD_DIR | --dot FILE" >&2
    exit 2
}

check_dot() {
    local dot="$1"
    # Edge lines end with a comment that names both ends: "nodeA" -> "nodeB"  // from -> to
    local edges
    edges="$(sed -n 's|^ *"[^"]*" *-> *"[^"]*".*// *\([^ ]*\) -> \([^ ]*\) *$|\1 \2|p' "$dot")"
    if [ -z "$edges" ]; then
        echo "check-library-cycles: no dependency in $dot" >&2
        return 2
    fi
    local loop
    if ! loop="$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null)"; then
        echo "check-library-cycles: libraries depend on each other in a cycle:" >&2
        printf '%s\n' "$loop" | sed -n 's|^tsort: \([^ ]*\)$|  \1|p' >&2
        return 1
    fi
}

[ $# -ge 1 ] || usage
if [ "$1" = "--dot" ]; then
    [ $# -eq 2 ] || usage
    check_dot "$2"
    exit
fi
[ $# -eq 1 ] || usage
build="$1"
[ -f "$build/CMakeCache.txt" ] || { echo "check-library-cycles: $build is not configured" >&2; exit 2; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cmake --graphviz="$dir/targets.dot" "$build" >/dev/null
check_dot "$dir/targets.dot"
