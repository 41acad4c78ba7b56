#!/usr/bin/env bash
# Runs the example script with flnx: builds a CFDI 4.0 invoice for the SAT's test issuer
# EKU9003173C9 and writes, in the output folder, factura.xml (the document with the issuer's
# certificate), factura.xml.cadena (its cadena original), factura.xml.digest (SHA-256 of the cadena),
# factura.log (the document's log) and factura.log_script.log (the runner's log).
#   examples/run.sh [output-folder] [flnx-program]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../build/example"}
flnx=${2:-"$here/../build/flnx"}
sat=${SAT_RESOURCES_DIR:-"$here/../../shared/sat"}
[ -f "$sat/MANIFEST.md" ] || sat=/work/shared/sat
cer="$sat/csd/EKU9003173C9-2023/EKU9003173C9.cer"
[ -f "$cer" ] || cer=$(ls "$sat"/csd/EKU9003173C9-2023/*.cer | head -n 1)

mkdir -p "$out"
out=$(cd "$out" && pwd)
flnx=$(cd "$(dirname "$flnx")" && pwd)/$(basename "$flnx")
sed "s|@CERTIFICADO@|$(base64 -w0 "$cer")|" "$here/factura_cfdi40.script.in" > "$out/factura.script"
# Windows-1252 is the script's text form; the template is UTF-8.
iconv -f UTF-8 -t CP1252 "$out/factura.script" > "$out/factura.script.1252"
mv "$out/factura.script.1252" "$out/factura.script"
cd "$out"
"$flnx" factura.script
echo "Written in $out:"
ls -1 "$out"
