#!/bin/sh
# Makes test CSDs in the folder given: one RSA key (DER PKCS#8, encrypted) and self-signed
# certificates shaped like the SAT's (x500UniqueIdentifier holding the RFC, serial number made of
# ASCII digits) with chosen subjects and validity periods.
set -eu
out=$1
cd "$out"

openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out key.pem 2>/dev/null
openssl pkcs8 -topk8 -in key.pem -outform DER -out csd.key -v2 des3 -passout pass:12345678a
# The same key under a password with "ñ", stored as its Windows-1252 byte.
printf 'se\361a' > enye.pass
openssl pkcs8 -topk8 -in key.pem -outform DER -out enye_password.key -v2 des3 -passout file:enye.pass

cat > ca.cnf <<'CNF'
[ca]
default_ca = test
[test]
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = any
preserve = yes
unique_subject = no
email_in_dn = no
[any]
commonName = optional
name = optional
organizationName = optional
x500UniqueIdentifier = optional
serialNumber = optional
organizationalUnitName = optional
[req]
distinguished_name = dn
string_mask = utf8only
utf8 = yes
[dn]
CNF

# certificate NAME RFC-ENTRY-AND-FOLLOWING START END SERIAL
make_cert() {
  : > index.txt
  printf '%s\n' "$5" > serial
  openssl req -new -config ca.cnf -key key.pem -utf8 \
    -subj "/CN=EMPRESA DE PRUEBA/O=EMPRESA DE PRUEBA/$2" -out "$1.csr"
  openssl ca -config ca.cnf -selfsign -keyfile key.pem -in "$1.csr" -out "$1.pem" -batch -notext \
    -utf8 -preserveDN -startdate "$3" -enddate "$4" 2>/dev/null
  openssl x509 -in "$1.pem" -outform DER -out "$1.cer"
}

rest='serialNumber= \/ XEXX010101HNEXXXA4/OU=Sucursal 1'
make_cert valid "x500UniqueIdentifier=AAA010101AAA \/ XEXX010101000/$rest" \
  20200101000000Z 20491231235959Z 3330303031303030303030353030303030303031
make_cert expired "x500UniqueIdentifier=AAA010101AAA/$rest" 20100101000000Z 20150101000000Z 3130
make_cert future "x500UniqueIdentifier=AAA010101AAA/$rest" 20400101000000Z 20490101000000Z 3131
make_cert other "x500UniqueIdentifier=XIQB891116QE4/$rest" 20200101000000Z 20491231235959Z 3132
make_cert enye "x500UniqueIdentifier=AAÑ010101AAA/$rest" 20200101000000Z 20491231235959Z 3133
make_cert amp "x500UniqueIdentifier=A&A010101AAA/$rest" 20200101000000Z 20491231235959Z 3134
make_cert last "serialNumber=XEXX010101HNEXXXA4/x500UniqueIdentifier=AAÑ010101AAA" \
  20200101000000Z 20491231235959Z 3135
make_cert beyond2050 "x500UniqueIdentifier=AAA010101AAA/$rest" 20200101000000Z 20550101000000Z 3136
make_cert noid "$rest" 20200101000000Z 20491231235959Z 3137
