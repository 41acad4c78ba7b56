#!/usr/bin/env bash
# Runs the README's example and checks its outputs with the SAT's own files: the document validates
# against cfdv40.xsd, the cadena equals xsltproc with the SAT's stylesheet, the digest is its SHA-256.
set -euo pipefail
src=$1 flnx=$2 sat=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
SAT_RESOURCES_DIR="$sat" "$src/examples/run.sh" "$out" "$flnx" >/dev/null
cd "$out"
for f in factura.xml factura.xml.cadena factura.xml.digest factura.log factura.log_script.log; do
  [ -s "$f" ] || { echo "missing $f"; exit 1; }
done
grep -q 'Validation|Passed' factura.log || { echo "validation did not pass"; exit 1; }
grep -q 'Error' factura.log_script.log && { echo "runner log has errors"; exit 1; }
export XML_CATALOG_FILES="$sat/catalog.xml"
xsd="$sat/www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd"
xslt="$sat/www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt"
xmllint --nonet --noout --schema "$xsd" factura.xml
xsltproc --nonet "$xslt" factura.xml 2>/dev/null > expected.cadena
cmp expected.cadena factura.xml.cadena
[ "$(sha256sum < factura.xml.cadena | cut -c1-64)" = "$(od -An -tx1 factura.xml.digest | tr -d " \n")" ]
grep -q 'NoCertificado="30001000000500003416"' factura.xml
echo "example ok"
