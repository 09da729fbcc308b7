#!/usr/bin/env bash
# Writes the fuzzer's seed corpus to a scratch directory: every ICM file of the
# whole-program cases and the examples, once per option byte (see
# fuzz_input.hpp), so the first runs already reach the verbose, sorted and
# version-forcing paths.
#
#   fuzz/make_corpus.sh [directory]     (default: build/fuzz/corpus)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/fuzz/corpus}"
mkdir -p "$out"

# 0x00 default; 0x06 debug traces, sorted; 0x09 honour [ICM Ver], INFO;
# 0x10 forced 1.0; 0x20 forced 2.0.
option_bytes=(00 06 09 10 20)

count=0
while IFS= read -r -d '' file; do
  name="$(realpath --relative-to="$root" "$file" | tr '/' '_')"
  for byte in "${option_bytes[@]}"; do
    { printf "\\x$byte"; cat "$file"; } >"$out/${name%.icm}.$byte"
    count=$((count + 1))
  done
done < <(find "$root/tests/cases" "$root/examples" -name '*.icm' -print0 | sort -z)
echo "$count seed inputs in $out"
