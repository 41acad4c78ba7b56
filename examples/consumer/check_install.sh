#!/usr/bin/env bash
# Installs a built flnx into a temporary prefix as a user would, builds this consumer against it
# with pkg-config and with find_package(flnx), runs both and checks the document they save, and runs
# the installed flnx program on the README's example. Then makes the Debian package, checks that
# dpkg lists its run-time dependencies and that what it carries runs.
#   examples/consumer/check_install.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
sat=$(sed -n 's/^SAT_RESOURCES_DIR:PATH=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_install: $*" >&2; exit 1; }
# Runs a command, showing what it wrote only when it fails.
quietly() { local out; out=$("$@" 2>&1) || { echo "$out" >&2; return 1; }; }

# The saved document: a CFDI 4.0 whose one Concepto is the one the consumer added.
check_document() {
  [ "$(xmllint --xpath "string(/*[local-name()='Comprobante']/@Version)" "$1")" = 4.0 ] || fail "$1: no CFDI 4.0"
  [ "$(xmllint --xpath "count(//*[local-name()='Concepto'][@ClaveProdServ='84111506'][@Importe='1500.00'])" "$1")" = 1 ] ||
    fail "$1: the Concepto is missing"
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
pc=$(find "$prefix" -name flnx.pc)
libdir=$(dirname "$(dirname "$pc")")
readelf -d "$libdir/libflnx.so" | grep -q 'Library soname: \[libflnx\.so\.[0-9]*\]' || fail "no versioned SONAME"
[ -x "$prefix/bin/flnx" ] && [ -f "$prefix/include/flnx/flnx.h" ] || fail "program or umbrella header missing"

export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror $(pkg-config --cflags flnx) "$here/consumer.c" -o "$work/consumer-pc" \
  $(pkg-config --libs flnx) -Wl,-rpath,"$(pkg-config --variable=libdir flnx)"
(cd "$work" && ./consumer-pc pc.xml pc.log >/dev/null) || fail "the pkg-config consumer failed"
check_document "$work/pc.xml"

cmake -S "$here" -B "$work/consumer-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer-cmake" >/dev/null
(cd "$work" && consumer-cmake/consumer cmake.xml cmake.log >/dev/null) || fail "the find_package consumer failed"
cmp "$work/pc.xml" "$work/cmake.xml" || fail "the two consumers saved different documents"

quietly "$src/tests/examples/check_example.sh" "$src" "$prefix/bin/flnx" "$sat" || fail "the installed flnx failed"

(cd "$build" && quietly cpack -G DEB -B "$work/package") || fail "cpack failed"
deb=$(ls "$work"/package/flnx_*.deb)
dpkg-deb -x "$deb" "$work/root"
# Every library the packaged files link comes from a package that Depends names.
depends=$(dpkg -I "$deb" | sed -n 's/^ Depends: //p')
names=", $(sed 's/ ([^)]*)//g' <<<"$depends"),"
needed=$(find "$work/root" -type f \( -name 'libflnx.so.*' -o -name flnx \) -exec readelf -d {} + |
  sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
[ -n "$needed" ] || fail "no linked libraries found"
for so in $needed; do
  owners=$(dpkg -S "*/$so" 2>/dev/null | sed 's/: .*//' | tr ',' '\n' | sed 's/:.*//; s/ //g' | sort -u)
  listed=no
  for owner in $owners; do [[ "$names" == *", $owner,"* ]] && listed=yes; done
  [ $listed = yes ] || fail "Depends names no package of $so (${owners:-none}): $depends"
done
grep -qx 'prefix=/usr' "$(find "$work/root" -name flnx.pc)" || fail "the package's flnx.pc does not name /usr"
packaged=$(dirname "$(find "$work/root" -name 'libflnx.so.*.*')")
LD_LIBRARY_PATH="$packaged" ldd "$work/consumer-cmake/consumer" | grep -q "$packaged/libflnx" ||
  fail "the consumer does not load the packaged library"
(cd "$work" && LD_LIBRARY_PATH="$packaged" consumer-cmake/consumer deb.xml deb.log >/dev/null) ||
  fail "the consumer failed with the packaged library"
cmp "$work/pc.xml" "$work/deb.xml" || fail "the packaged library saved another document"
quietly "$src/tests/examples/check_example.sh" "$src" "$work/root/usr/bin/flnx" "$sat" || fail "the packaged flnx failed"
echo "install and package ok: $(basename "$deb"), Depends: $depends"
