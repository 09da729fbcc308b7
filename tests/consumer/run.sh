#!/usr/bin/env bash
# Installs Tessary from a build tree into a temporary prefix, builds the
# consumer program against the installed package, and compares what the
# library reports on each example, and what its json writer writes, with
# what the command line prints.  The consumer is built once with the static
# library and, when the build made one (BUILD_SHARED_LIBS=ON), once with the
# shared library; the shared one must carry its SONAME and export the public
# API alone.
#
#   tests/consumer/run.sh <build dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: run.sh <build dir>}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
shopt -s nullglob
shared=("$work"/prefix/lib*/libtessary.so "$work"/prefix/lib*/*/libtessary.so)
libraries=(core_static)
status=0
if [ ${#shared[@]} -gt 0 ]; then
  libraries+=(core)
  soname=$(readelf -d "${shared[0]}" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  if [ "$soname" != "libtessary.so.1" ]; then
    echo "consumer: libtessary.so has the SONAME '$soname', not libtessary.so.1"
    status=1
  fi
  # Every name the shared library defines for others is one of the API's.
  foreign=$(nm -D --defined-only "${shared[0]}" | c++filt | awk '{ $1 = ""; $2 = ""; print }' |
            grep -v '^  tessary::' || true)
  if [ -n "$foreign" ]; then
    echo "consumer: libtessary.so exports names outside the public API:"
    echo "$foreign"
    status=1
  fi
fi

examples=("$top"/examples/*.icm)
[ ${#examples[@]} -gt 0 ] || { echo "consumer: no examples to check"; exit 1; }
for library in "${libraries[@]}"; do
  consumer="$work/consumer-$library/consumer"
  cmake -S "$here" -B "$work/consumer-$library" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DTESSARY_LIBRARY="$library" >/dev/null
  cmake --build "$work/consumer-$library" >/dev/null
  # The static consumer carries the library; the shared one loads it.
  needs_shared=$(readelf -d "$consumer" | grep -c 'NEEDED.*libtessary\.so\.1' || true)
  wanted=0
  [ "$library" = core ] && wanted=1
  if [ "$needs_shared" -ne "$wanted" ]; then
    echo "consumer ($library): linked with the wrong kind of library"
    status=1
  fi
  for f in "${examples[@]}"; do
    expected=$(cd "$(dirname "$f")" && { "$work/prefix/bin/tessary" -v "$(basename "$f")" 2>&1 | tail -n +2; echo "status ${PIPESTATUS[0]}"; })
    actual=$(cd "$(dirname "$f")" && "$consumer" "$(basename "$f")")
    if [ "$expected" != "$actual" ]; then
      echo "consumer ($library): $(basename "$f"): the library and the command line disagree"
      diff <(echo "$expected") <(echo "$actual") || true
      status=1
    fi
  done
  # All examples at once, one thread each: the consumer itself compares them
  # with its sequential results.
  (cd "$top/examples" && "$consumer" *.icm >/dev/null) || status=1
  # The library's json writer writes what the program writes.
  (cd "$top/examples" && cmp <("$work/prefix/bin/tessary" --format=json -v *.icm) \
    <("$consumer" --json *.icm)) ||
    { echo "consumer ($library): the json writer and the command line disagree"; status=1; }
  [ $status -eq 0 ] &&
    echo "consumer ($library): ${#examples[@]} examples agree, sequential and concurrent"
done
# The installed report library writes the page the program writes.
report_consumer="$work/consumer-core_static/report_consumer"
(cd "$top/examples" && "$work/prefix/bin/tessary" -v --report="$work/riser.html" legacy_riser.icm >/dev/null 2>&1;
  "$report_consumer" legacy_riser.icm "$work/riser-library.html" &&
  cmp "$work/riser.html" "$work/riser-library.html") ||
  { echo "consumer: the report library and the command line disagree"; status=1; }
exit $status
