#!/usr/bin/env bash
# Installs Tessary from a build tree into a temporary prefix, builds the
# consumer program against the installed package, and compares what the
# library reports on each example with what the command line prints.
#
#   tests/consumer/run.sh <build dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: run.sh <build dir>}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$here" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null

status=0
shopt -s nullglob
examples=("$top"/examples/*.icm)
[ ${#examples[@]} -gt 0 ] || { echo "consumer: no examples to check"; exit 1; }
for f in "${examples[@]}"; do
  expected=$(cd "$(dirname "$f")" && { "$work/prefix/bin/tessary" -v "$(basename "$f")" 2>&1 | tail -n +2; echo "status ${PIPESTATUS[0]}"; })
  actual=$(cd "$(dirname "$f")" && "$work/consumer/consumer" "$(basename "$f")")
  if [ "$expected" != "$actual" ]; then
    echo "consumer: $(basename "$f"): the library and the command line disagree"
    diff <(echo "$expected") <(echo "$actual") || true
    status=1
  fi
done
# All examples at once, one thread each: the consumer itself compares them
# with its sequential results.
(cd "$top/examples" && "$work/consumer/consumer" *.icm >/dev/null) || status=1
# The library's json writer writes what the program writes.
(cd "$top/examples" && cmp <("$work/prefix/bin/tessary" --format=json -v *.icm) \
  <("$work/consumer/consumer" --json *.icm)) ||
  { echo "consumer: the json writer and the command line disagree"; status=1; }
[ $status -eq 0 ] && echo "consumer: ${#examples[@]} examples agree, sequential and concurrent"
exit $status
