#!/usr/bin/env bash
# Rewrites the hand-made seed inputs in fuzz/corpus/; every other input there (such
# as the inputs named by their SHA-1, kept from earlier fuzzing runs) stays as it
# is. The envelopes in them are sealed with
# the openssl command (AES-128-CBC, PKCS#7), not with the library, so that the
# fuzzers start from bodies that any correct sealer would make.
#
# Input layouts (FuzzedDataProvider): a text that ends early is closed by a
# backslash and one more character ("\|" here); integers are read from the end of
# the input, first byte most significant; a flag is the last byte's low bit.
set -euo pipefail
cd "$(dirname "$0")/corpus"

# The AES key of a seed's envelope, which is also its IV: the first 16 characters
# of the base64url SHA-256 digest text of the seed, in hex.
key_hex() {
  printf %s "$1" | openssl dgst -sha256 -binary | base64 -w0 | tr '+/' '-_' | cut -c1-16 | tr -d '\n' |
    od -An -tx1 | tr -d ' \n'
}

# seal SEED PAYLOAD [openssl options]: the envelope body.
seal() {
  local key
  key=$(key_hex "$1")
  printf '%b' "$2" | openssl enc -aes-128-cbc -K "$key" -iv "$key" "${@:3}" | base64 -w0 | tr '+/' '-_'
}

# put TARGET NAME TEXT...: writes the pieces (printf %b escapes) as one file.
put() {
  local target=$1 name=$2
  shift 2
  mkdir -p "$target"
  : >"$target/$name"
  for piece in "$@"; do printf '%b' "$piece" >>"$target/$name"; done
}

bitanswer='requestInfo:ABCD-1234-EFGH,identifyCode:1585740113'
fno='{"requestCode": "RQ-0001","licenseCode": "LC-7788",'
fno+='"identifyCode": "42","machineId": "PC-12","productName": "Lathe 27\\""}'

# decryption_export_fuzzer: seed "\|" body.
t=decryption_export_fuzzer
put $t bitanswer-request 'QwEr\\|' "$(seal QwEr "$bitanswer")"
put $t fno-request 'zKpA\\|' "$(seal zKpA "$fno")"
put $t empty-payload 'Abcd\\|' "$(seal Abcd '')"
put $t whole-block-payload 'Abcd\\|' "$(seal Abcd '0123456789abcdef')"
put $t characters-after-padding 'Abcd\\|' "$(seal Abcd 'x')" 'QUJD-_xyz'
put $t wrong-seed 'Abce\\|' "$(seal Abcd "$bitanswer")"
put $t empty-seed '\\|' "$(seal Abcd 'x')"
put $t long-seed 'a seed \\\\ of any bytes \xe4\xb8\xad\\|' "$(seal 'a seed \ of any bytes 中' "$bitanswer")"
put $t short-body 'Abcd\\|' "$(seal Abcd 'x' | cut -c1-19)"
put $t damaged-padding 'Abcd\\|' "$(seal Abcd '0123456789abcd\x03\x02' -nopad)"
put $t last-byte-above-16 'Abcd\\|' "$(seal Abcd '0123456789abcde\x21' -nopad)"
put $t standard-alphabet 'Abcd\\|' 'q+/8QUJDREVGR0hJSktMTU5PUA=='

# envelope_fuzzer: seed "\|" payload, then two bytes that choose a cut and an
# altered byte of the body.
t=envelope_fuzzer
put $t bitanswer-payload 'QwEr\\|' "$bitanswer" '\x05\x11'
put $t fno-payload 'zKpA\\|' "$fno" '\x30\x02'
put $t empty-payload 'Abcd\\|' '\x00\x00'
put $t whole-block-payload 'Abcd\\|' '0123456789abcdef' '\x01\x2b'
put $t payload-with-nul 'Abcd\\|' 'ab\x00cd' '\x00\x07'
put $t payload-beyond-2048 'Abcd\\|' "$(head -c 2100 /dev/zero | tr '\0' 'p')" '\x7f\x40'
put $t seed-of-other-bytes '\xe4\xb8\xad \\\\\x01\\|' "$bitanswer" '\x02\x03'

# request_builders_fuzzer: arguments, then the request kind (4 bytes, stored as
# kind - INT_MIN) and a flag byte: 0 Bitanswer (one argument), 1 FNO (four).
active='\x00\x00\x00\x80' return='\x01\x00\x00\x80' other='\x02\x00\x00\x80' minus_one='\xff\xff\xff\x7f'
t=request_builders_fuzzer
put $t bitanswer-active 'ABCD-1234-EFGH' "$active" '\x00'
put $t bitanswer-return 'ABCD-1234-EFGH' "$return" '\x00'
put $t bitanswer-separators-and-nul 'a,b:c\x00after-nul' "$minus_one" '\x00'
put $t bitanswer-empty "$active" '\x00'
put $t fno-active 'RQ-0001\\|LC-7788\\|PC-12\\|Lathe 27"' "$active" '\x01'
put $t fno-return-without-licence 'RQ-0001\\|\\|PC-12\\|Lathe' "$return" '\x01'
put $t fno-active-without-licence 'RQ-0001\\|\\|PC-12\\|Lathe' "$active" '\x01'
put $t fno-other-kind-nul-in-name 'RQ\\|LC\\|\\|na\x00me' "$other" '\x01'

# base64url_fuzzer: raw bytes, encoded by the target and also read as text.
t=base64url_fuzzer
put $t alphabet-ends '\xfb\xff'
put $t one-byte 'A'
put $t nul-bytes '\x00\x00\x00\x00\x00'
put $t digest-sized "$(printf abc | openssl dgst -sha256 -binary | od -An -tx1 | tr -d ' \n' | sed 's/../\\x&/g')"
put $t padded-text '-_8='
put $t stop-at-pad 'QUJD=QUJD'
put $t standard-alphabet '+/8='
put $t stop-at-space 'QUJD RUZH'

# request_reader_fuzzer: a text for dvz_open then the flag byte 0; or a payload,
# a byte choosing the path (0-3 the four, 4 bare data) and the flag byte 1.
t=request_reader_fuzzer
bitanswer_fitting='requestInfo:ABCD-1234-EFGH,identifyCode:358749408'
fno_fitting='{"requestCode": "RQ-0001","licenseCode": "LC-7788",'
fno_fitting+='"identifyCode": "585147154","machineId": "PC-12","productName": "Lathe 27\\""}'
put $t bitanswer-address 'https://h.test/Activation/linuxActive?request=QwEr' "$(seal QwEr "$bitanswer_fitting")" '\x00'
put $t fno-address 'https://h.test/Activation/FnoReturn?lang=de&request=zKpA' "$(seal zKpA "$fno_fitting")" \
  '#top\x00'
put $t bare-data 'zKpA' "$(seal zKpA "$fno_fitting")" '\x00'
put $t twice 'https://h.test/Activation/FnoActive?request=zKpA&request=zKpA' "$(seal zKpA "$fno_fitting")" '\x00'
put $t bitanswer-payload "$bitanswer_fitting" '\x00\x01'
put $t fno-payload "$fno_fitting" '\x02\x01'
put $t fno-payload-bare "$fno_fitting" '\x04\x01'
put $t fno-ambiguous-product '{"requestCode": "RQ-0001","licenseCode": "LC-7788","identifyCode": "585147154",' \
  '"machineId": "PC","productName": "x","productName": "y"}' '\x03\x01'
put $t bitanswer-key-in-text 'requestInfo:a,identifyCode:1,identifyCode:' '\x01\x01'

# sealed_reader_fuzzer: a text for dvz_open_with_keys then the flag byte 0; or a
# payload, a byte choosing the path (0-3 the four) and the flag byte 1, which the
# fuzzer seals for its fixed key itself.
t=sealed_reader_fuzzer
put $t bitanswer-payload "$bitanswer_fitting" '\x00\x01'
put $t fno-payload "$fno_fitting" '\x03\x01'
put $t fno-payload-bitanswer-path "$fno_fitting" '\x01\x01'
put $t sealed-bare '2AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA' '\x00'
put $t sealed-unknown-key 'https://h.test/Activation/FnoActive?request=2' \
  'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA' '\x00'

# crypto_paths_fuzzer: key, IV, message, then a split (in 8-byte steps), the mode
# (0 ECB, 1 CBC, 2 CFB, 3 another value) and the key size (0, 1, 2: 16, 24, 32).
t=crypto_paths_fuzzer
blocks=$(head -c 200 /dev/zero | tr '\0' 'm')
put $t cbc-128-split 'sixteen byte key' 'initial vector 1' "$blocks" '\x06\x01\x00'
put $t cfb-192-split 'twenty-four bytes of key' 'initial vector 2' "$blocks" '\x0a\x02\x01'
put $t ecb-256-whole 'a key of thirty-two bytes, right' 'initial vector 3' "$blocks" '\x00\x00\x02'
put $t other-mode-odd-split 'sixteen byte key' 'initial vector 4' "$blocks" '\x03\x03\x00'
put $t short-message 'sixteen byte key' 'initial vector 5' 'abc' '\x00\x01\x00'
