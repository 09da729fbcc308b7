#!/usr/bin/env bash
# Builds the Debian packages (tessary, libtessary1, libtessary-dev) with
# Debian's build flags, checks that each holds what Debian's layout of a
# program and a library asks for, runs the consumer test against the shared
# and the static library of that build, and runs lintian on each package.
# Fails when a package lacks a part or lintian reports an error or a warning
# (an override that no longer matches is one).
#
#   tests/packaging/run.sh [<build dir>]     (default build/package)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build/package}
jobs=$(nproc 2>/dev/null || echo 2)

# As dpkg-buildpackage would build it, with every hardening flag; without
# debugging information, as no debug symbol package is made, and without the
# compiler's identification, which the strip of dh_strip would remove.  The
# program links the system's C library, so that it takes the system's updates.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -g0 -fno-ident"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_SHARED_LIBS=ON -DTESSARY_BUILD_TESTS=OFF -DTESSARY_STATIC_PROGRAM=OFF \
  -DCMAKE_STRIP="$top/packaging/strip" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)

"$top/tests/consumer/run.sh" "$build"

status=0
fail() { echo "packaging: $*"; status=1; }
version=$(sed -n 's/^project(Tessary VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# package: the .deb of a package; has <package> <path>...: each path is in it.
package() { echo "$build/$1_${version}-1_${arch}.deb"; }
has() {
  local deb listing
  deb=$(package "$1")
  shift
  [ -f "$deb" ] || { fail "$(basename "$deb") was not made"; return; }
  listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
  for path in "$@"; do
    grep -qxF "./$path" <<<"$listing" || fail "$(basename "$deb") lacks /$path"
  done
}
field() { dpkg-deb -f "$(package "$1")" "$2"; }

for p in tessary libtessary1 libtessary-dev; do
  has "$p" "usr/share/doc/$p/copyright" "usr/share/doc/$p/changelog.Debian.gz"
  # A synopsis and an extended description of more than one line.
  [ "$(field "$p" Description | wc -l)" -ge 3 ] || fail "$p has no extended description"
done
has tessary usr/bin/tessary usr/share/man/man1/tessary.1.gz
has libtessary1 "usr/lib/$multiarch/libtessary.so.$version" "usr/lib/$multiarch/libtessary.so.1"
has libtessary-dev usr/include/tessary/tessary.hpp usr/include/tessary/version.hpp \
  usr/include/tessary/export.hpp "usr/lib/$multiarch/libtessary.a" \
  "usr/lib/$multiarch/libtessary.so" "usr/lib/$multiarch/cmake/Tessary/TessaryConfig.cmake"
[ "$(field tessary Section)" = electronics ] || fail "tessary is not in the section electronics"
[ "$(field libtessary1 Section)" = libs ] || fail "libtessary1 is not in the section libs"
[ "$(field libtessary-dev Depends)" = "libtessary1 (= ${version}-1)" ] ||
  fail "libtessary-dev does not depend on its libtessary1"

# The program links the static library, and it and the shared library are
# stripped of their symbol tables.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$(package tessary)" "$unpacked"
dpkg-deb -x "$(package libtessary1)" "$unpacked"
for f in "$unpacked/usr/bin/tessary" "$unpacked/usr/lib/$multiarch/libtessary.so.$version"; do
  file "$f" | grep -q ', stripped' || fail "$(basename "$f") is not stripped"
done
if readelf -d "$unpacked/usr/bin/tessary" | grep -q 'NEEDED.*libtessary'; then
  fail "the program needs the shared library"
fi
[ "$(zcat "$unpacked/usr/share/man/man1/tessary.1.gz" | head -c 1)" != "" ] ||
  fail "the manual page is empty"

for p in tessary libtessary1 libtessary-dev; do
  echo "lintian $(basename "$(package "$p")")"
  lintian --fail-on error,warning --info "$(package "$p")" 2>/dev/null || status=1
done
[ $status -eq 0 ] && echo "packaging: three packages made and checked"
exit $status
