#!/usr/bin/env bash
# Every way the tool refuses: a one-line message on standard error, nothing on
# standard output, and a non-zero exit: 2 for a command line it cannot use (with a
# hint to --help), 1 for a request it cannot build or open or an image it cannot
# write (without one).
# SHORTCODE names the tool.
source "$(dirname "$0")/support.sh"

# expect_refusal STATUS MESSAGE-PART ARGS...
expect_refusal() {
  local status=$1 part=$2
  shift 2
  run_tool "$@"
  local what="shortcode $*"
  expect_equal "$RC" "$status" "exit status of $what"
  # Notes may come first; the message is the last line.
  local message
  message=$(tail -n 1 <<<"$ERR")
  [[ "$message" == "shortcode: "* ]] || fail "message of $what: [$message] is not the tool's"
  expect_contains "$message" "$part" "message of $what"
  if [ "$status" = 2 ]; then
    [[ "$message" =~ \(try\ \'shortcode( [a-z]+)?\ --help\'\)$ ]] || fail "usage hint of $what: [$message]"
  else
    [[ "$message" != *"--help"* ]] || fail "a hint to --help after a failure that is no usage error: [$message]"
  fi
  expect_equal "$(wc -c <"$WORK/stdout")" 0 "bytes on standard output for $what"
}

# flip_byte BODY OFFSET: the envelope body with one bit of cipher byte OFFSET changed.
flip_byte() {
  local bytes="$WORK/body.bin" value
  printf '%s' "$1" | tr -- '-_' '+/' | base64 -d >"$bytes"
  value=$(od -An -tu1 -j"$2" -N1 "$bytes" | tr -d ' ')
  printf "\\$(printf '%03o' $((value ^ 1)))" | dd of="$bytes" bs=1 seek="$2" conv=notrunc status=none
  base64 -w0 <"$bytes" | tr -- '+/' '-_'
}

command_line() {
  expect_refusal 2 "no command given"
  expect_refusal 2 "unknown command 'frobnicate'" frobnicate
  expect_refusal 2 "unknown option '--colour'" bitanswer --colour REQ
  expect_refusal 2 "REQUEST is required" bitanswer
  expect_refusal 2 "takes one operand" bitanswer REQ1 REQ2
  expect_refusal 2 "--png: 1 required FILE missing" bitanswer REQ --png
  expect_refusal 2 "--return takes no value" bitanswer --return=yes REQ
  expect_refusal 2 "--ec: needs one of L, M, Q or H" bitanswer --ec X REQ
  expect_refusal 2 "--module-size: needs a whole number from 1 to 40, not '0'" bitanswer --module-size 0 REQ
  expect_refusal 2 "--module-size: needs a whole number from 1 to 40, not '0x10'" bitanswer --module-size 0x10 REQ
  expect_refusal 2 "--margin: needs a whole number from 0 to 40" bitanswer --margin -1 REQ
  expect_refusal 2 "--png is given more than once" bitanswer --png a.png --png b.png REQ
  expect_refusal 2 "--png is given more than once" --png a.png bitanswer --png b.png REQ
  expect_refusal 2 "--module-size is given more than once" --module-size 3 bitanswer --module-size 3 REQ
  expect_refusal 2 "--ec is given more than once" bitanswer --ec L REQ --ec L
  expect_refusal 2 "--qr excludes --no-qr" bitanswer --qr --no-qr REQ
  expect_refusal 2 "--qr and --no-qr exclude each other" --qr bitanswer --no-qr REQ
  expect_refusal 2 "--png: needs a file name, not '--no-qr'" bitanswer --png --no-qr REQ
  expect_refusal 2 "--request-code: needs a value, not the option '--license-code'" fno --request-code --license-code L --machine-id M --product-name P
  expect_refusal 2 "--request-code belongs to the fno command" bitanswer --request-code RC REQ
  expect_refusal 2 "--png belongs to bitanswer and fno" open "https://h/Activation/linuxActive?request=x" --png a.png
  expect_refusal 2 "--margin belongs to bitanswer and fno" --margin 1 open "https://h/Activation/linuxActive?request=x"
  expect_refusal 2 "--license-code is required" fno --request-code RC --machine-id M
  expect_refusal 2 "fno takes no operand" fno RC --request-code RC --license-code L --machine-id M --product-name P
  expect_refusal 2 "ADDRESS is required" open
}

empty_requests() {
  expect_refusal 1 "the request text is empty" bitanswer ""
  expect_refusal 1 "the request text is empty" bitanswer --return -
  expect_refusal 1 "the request code is empty" fno --request-code "" --license-code L --machine-id M --product-name P
  expect_refusal 1 "the licence code is empty, and an activation needs one" fno --request-code RC --license-code "" --machine-id M --product-name P
}

unopenable() {
  local address data seed body
  expect_refusal 1 "has no \"request=\" query value" open "https://shortcode.example.com/Activation/linuxActive?req=AbCd"
  expect_refusal 1 "too short" open "https://shortcode.example.com/Activation/linuxActive?request=AbCd"
  expect_refusal 1 "does not open" open "AbCdAAAA"

  # "requestInfo:padding,identifyCode:N" leaves 2 to 6 bytes of padding; changing
  # the last byte of the cipher block before the last breaks it, so the library
  # writes its message to std::cout, which must not reach standard output.
  run_tool bitanswer "padding"
  address=$OUT
  data=$(request_data "$address")
  seed=${data:0:4}
  body=${data:4}
  expect_refusal 1 "does not open" open "${address%%request=*}request=$seed$(flip_byte "$body" 31)"
  # A wrong seed deciphers to noise.
  expect_refusal 1 "does not open" open "$([ "$seed" = ZZZZ ] && echo YYYY || echo ZZZZ)$body"
  # A change in the middle garbles one block of the request text. Mostly the
  # payload keeps its layout and only its identifyCode tells; a garbled block
  # that holds a NUL byte cuts the payload short instead.
  run_tool bitanswer "a request text long enough to span three cipher blocks"
  data=$(request_data "$OUT")
  local offset caught=0
  for offset in 16 20 24 28; do
    expect_refusal 1 "damaged" open "${data:0:4}$(flip_byte "${data:4}" $offset)"
    [[ "$ERR" == *"the payload is damaged: its identifyCode"* ]] && caught=$((caught + 1))
  done
  [ $caught -gt 0 ] || fail "no changed body was caught by its identifyCode"
}

files() {
  expect_refusal 1 "cannot write $WORK/missing/code.png" bitanswer REQ --png "$WORK/missing/code.png"
  expect_refusal 1 "cannot write the SVG image $WORK/missing/code.svg" bitanswer REQ --svg "$WORK/missing/code.svg"
}

help_and_version() {
  local part
  run_tool --help
  expect_equal "$RC" 0 "--help exit status"
  for part in "Usage: shortcode" bitanswer fno open --png --module-size "Exit status:" "  2  a command line"; do
    expect_contains "$OUT" "$part" "--help"
  done
  run_tool fno -h
  expect_equal "$RC" 0 "fno -h exit status"
  for part in "Usage: shortcode fno" "--request-code TEXT REQUIRED" --product-name --return --svg; do
    expect_contains "$OUT" "$part" "fno -h"
  done
  run_tool bitanswer REQ --help
  expect_equal "$RC" 0 "bitanswer --help exit status"
  expect_contains "$OUT" "Usage: shortcode bitanswer" "bitanswer --help"
  run_tool --version
  expect_equal "$RC" 0 "--version exit status"
  [[ "$OUT" =~ ^shortcode\ \(DIvOvivaZezo\)\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed [$OUT]"
}

"$1"
echo "PASS: $1"
