#!/usr/bin/env bash
# The cycle check of the build (cmake/check-library-cycles.sh) on two small graphs as
# cmake --graphviz writes them: it passes the one without a cycle and refuses the one where
# frame -> errors -> lookup -> frame, naming those three and no other target.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/../../cmake/check-library-cycles.sh"
failures=0

if ! "$check" --dot "$here/acyclic.dot"; then
    echo "FAIL: a graph without a cycle was refused"
    failures=$((failures + 1))
fi

message="$("$check" --dot "$here/cyclic.dot" 2>&1)"
status=$?
if [ "$status" -ne 1 ]; then
    echo "FAIL: a graph with a cycle gave status $status, not 1"
    failures=$((failures + 1))
fi
named="$(printf '%s\n' "$message" | sed -n 's/^  //p' | sort | tr '\n' ' ')"
if [ "$named" != "errors frame lookup " ]; then
    echo "FAIL: the cycle was reported as '$named'"
    failures=$((failures + 1))
fi

passed=$((3 - failures))
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
