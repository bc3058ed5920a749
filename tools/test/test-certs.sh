# Test certificates for the tests (sourced): a CA, and leaves it signs, made once in the
# current folder and kept, so that what trusts the CA keeps trusting it between runs.
#   ca <name> <subject>                       <name>.crt, <name>.key
#   leaf <name> <ca> <subject> <extensions>   <name>.crt, <name>.key, <name>.chain.pem
codesign=$'basicConstraints=CA:false\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning'
ca() {
  [ -f "$1.crt" ] && return 0
  openssl req -x509 -newkey rsa:2048 -sha256 -nodes -days 3650 -keyout "$1.key" -out "$1.crt" -subj "$2" \
    -addext "basicConstraints=critical,CA:true" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}
leaf() {
  [ -f "$1.crt" ] && return 0
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "$3" 2>/dev/null
  printf '%s\n' "$4" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.crt" -CAkey "$2.key" -CAcreateserial -sha256 -days 3650 \
    -extfile "$1.ext" -out "$1.crt" 2>/dev/null
  cat "$1.crt" "$2.crt" > "$1.chain.pem"
}
