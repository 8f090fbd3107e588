#!/usr/bin/env bash
# Sealed requests from the command line: keygen writes a new private key file
# (mode 0600, never over a file) and prints the public key; bitanswer and fno
# --seal-to make addresses that only open --key opens, with one key or several;
# and each refusal names its cause.
# SHORTCODE names the tool.
source "$(dirname "$0")/support.sh"

# expect_failure MESSAGE-PART ARGS...: exit status 1, the message the last line of
# standard error, nothing on standard output.
expect_failure() {
  local part=$1
  shift
  run_tool "$@"
  expect_equal "$RC" 1 "exit status of shortcode $*"
  expect_contains "$(tail -n 1 <<<"$ERR")" "$part" "message of shortcode $*"
  expect_equal "$(wc -c <"$WORK/stdout")" 0 "bytes on standard output for shortcode $*"
}

keygen() {
  run_tool keygen "$WORK/service.key"
  expect_equal "$RC" 0 "keygen exit status"
  [[ "$OUT" =~ ^[A-Za-z0-9_-]{43}$ ]] || fail "keygen printed [$OUT], not a public key text"
  expect_equal "$(stat -c %a "$WORK/service.key")" 600 "mode of the key file"
  [[ "$(cat "$WORK/service.key")" =~ ^[A-Za-z0-9_-]{43}$ ]] || fail "the key file holds [$(cat "$WORK/service.key")]"
  expect_equal "$(wc -c <"$WORK/service.key")" 44 "bytes of the key file (the text and a line end)"
  expect_contains "$ERR" "key id" "keygen's note"
  [ -z "$(find "$WORK" -name '.shortcode-key.*')" ] || fail "keygen left a temporary file"

  # Never over a file, nor through a link; the file stays as it was.
  printf 'mine\n' >"$WORK/taken"
  expect_failure "exists" keygen "$WORK/taken"
  expect_equal "$(cat "$WORK/taken")" mine "the existing file"
  ln -s "$WORK/nowhere" "$WORK/link"
  expect_failure "exists" keygen "$WORK/link"
  [ ! -e "$WORK/nowhere" ] || fail "keygen wrote through a symbolic link"
  expect_failure "cannot write the key file" keygen "$WORK/no/such/folder/key"
  run_tool keygen -
  expect_equal "$RC" 2 "keygen - exit status"
}

seal_and_open() {
  run_tool keygen "$WORK/old.key"
  local old=$OUT
  run_tool keygen "$WORK/new.key"
  local new=$OUT
  for kind in "" --return; do
    run_tool fno --no-qr $kind --seal-to "$new" --request-code RC-1 --license-code LC-1 --machine-id M --product-name P
    expect_equal "$RC" 0 "fno --seal-to $kind exit status"
    local address=$OUT
    [[ "$address" == "$SERVICE_URL/Activation/Fno"*"?request=2"* ]] || fail "fno --seal-to made [$address]"
    run_tool open --key "$WORK/old.key" --key "$WORK/new.key" "$address"
    expect_equal "$RC" 0 "open --key exit status"
    expect_contains "$OUT" '"requestCode": "RC-1"' "the opened payload"
    expect_contains "$ERR" "sealed for key id" "open's description"
  done
  run_tool bitanswer --no-qr --seal-to "$old" "REQUEST TEXT"
  expect_equal "$RC" 0 "bitanswer --seal-to exit status"
  local address=$OUT
  run_tool open --key "$WORK/old.key" "$address"
  local sealed_payload=$OUT
  # The same payload as the seed envelope carries.
  run_tool bitanswer --no-qr "REQUEST TEXT"
  run_tool open "$OUT"
  expect_equal "$sealed_payload" "$OUT" "the opened payload"
  # The origin-form target, as a service sees it.
  run_tool open --key "$WORK/old.key" "${address#"$SERVICE_URL"}"
  expect_equal "$RC" 0 "open of the path and query"

  expect_failure "no key ring was given" open "$address"
  expect_failure "none of the --key files holds it" open --key "$WORK/new.key" "$address"
  expect_failure "opens only with its path" open --key "$WORK/old.key" "$(request_data "$address")"
  expect_failure "does not open" open --key "$WORK/old.key" "${address/linuxActive/linuxReturn}"
  expect_failure "two --key files hold keys of one key id" open --key "$WORK/old.key" --key "$WORK/old.key" "$address"
  printf 'not a key\n' >"$WORK/bad.key"
  expect_failure "is no key file" open --key "$WORK/bad.key" "$address"
  expect_failure "cannot read the key file" open --key "$WORK/missing.key" "$address"
  expect_failure "is not a public key" fno --no-qr --seal-to "not a key" --request-code RC --license-code LC --machine-id M --product-name P
}

"$1"
echo "PASS: $1"
