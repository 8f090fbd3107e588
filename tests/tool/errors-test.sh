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
  expect_refusal 2 "--ec: X not in {L,M,Q,H}" bitanswer --ec X REQ
  expect_refusal 2 "--module-size: Value 0 not in range 1 to 40" bitanswer --module-size 0 REQ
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
  # A payload that could be read two ways is refused when built, not only when opened.
  expect_refusal 1 "can be read more than one way" fno --request-code RC --license-code L --machine-id 'm","productName": "x' --product-name P
}

# open names the real cause of each refusal, in the library's words.
unopenable() {
  local address data seed body
  local no_data="cannot open the request: the text holds no request data"
  local no_open="cannot open the request: the envelope does not open"
  local damaged="cannot open the request: the identifyCode does not fit the request text"
  local path="cannot open the request: the address path is not a request path, or names the other back end"
  expect_refusal 1 "$no_data" open "https://shortcode.example.com/Activation/linuxActive?req=AbCd"
  expect_refusal 1 "$no_data" open "https://shortcode.example.com/Activation/linuxActive?request=AbCd"
  expect_refusal 1 "$no_data" open "AbCdAAAA"

  # "requestInfo:padding,identifyCode:N" leaves 2 to 6 bytes of padding; changing
  # the last byte of the cipher block before the last breaks it.
  run_tool bitanswer "padding"
  address=$OUT
  data=$(request_data "$address")
  seed=${data:0:4}
  body=${data:4}
  expect_refusal 1 "$no_open" open "${address%%request=*}request=$seed$(flip_byte "$body" 31)"
  expect_refusal 1 "$no_data" open "${address}&request=$data"
  # A Bitanswer payload under an FNO path, and a path that is none of the four.
  expect_refusal 1 "$path (the path is \"/Activation/FnoActive\")" open "${address/linuxActive/FnoActive}"
  expect_refusal 1 "$path (the path is \"/elsewhere\")" open "https://shortcode.example.com/elsewhere?request=$data"
  # A wrong seed deciphers to noise: mostly a broken padding, rarely a payload of
  # neither layout.
  expect_refusal 1 "cannot open the request: " open "$([ "$seed" = ZZZZ ] && echo YYYY || echo ZZZZ)$body"
  [[ "$ERR" == *"$no_open"* || "$ERR" == *"neither the Bitanswer nor the FNO layout"* ]] || fail "wrong seed: [$ERR]"
  # A change in the middle garbles one block of the request text. Mostly the
  # payload keeps its layout and only its identifyCode tells.
  run_tool bitanswer "a request text long enough to span three cipher blocks"
  data=$(request_data "$OUT")
  local offset caught=0
  for offset in 16 20 24 28; do
    expect_refusal 1 "cannot open the request: " open "${data:0:4}$(flip_byte "${data:4}" $offset)"
    [[ "$ERR" == *"$damaged"* ]] && caught=$((caught + 1))
  done
  [ $caught -gt 0 ] || fail "no changed body was caught by its identifyCode"
}

# fingerprint PATH: what a failed write must leave as it was (kind, mode, link, content).
fingerprint() {
  stat -c '%F %a %N' "$1"
  if [ -f "$1" ]; then cksum <"$1"; fi
}

# Writing images: a failed write leaves each kind of target as it was and says
# why; nothing the tool did not create is removed, nor a temporary file left.
files() {
  local big=(--module-size 40 bitanswer REQ)
  printf 'an older image' >"$WORK/keep.png"
  chmod 640 "$WORK/keep.png"
  printf 'a linked image' >"$WORK/target.png"
  ln -s target.png "$WORK/link.png"
  ln -s /dev/full "$WORK/full-link.png"
  mkdir "$WORK/folder.png"
  local -a cases=(
    # target | file size limit (KB) | message part
    "$WORK/keep.png|4|File too large"
    "$WORK/link.png|4|File too large"
    "$WORK/full-link.png|unlimited|No space left on device"
    "$WORK/folder.png|unlimited|Is a directory"
  )
  if [ "$(id -u)" = 0 ]; then
    mknod "$WORK/device.png" c 1 7  # a second /dev/full
    cases+=("$WORK/device.png|unlimited|No space left on device")
  fi
  local entry target limit part before option
  for entry in "${cases[@]}"; do
    IFS='|' read -r target limit part <<<"$entry"
    for option in --png --svg; do
      before=$(fingerprint "$target")
      expect_refusal 1 "cannot write the $(tr a-z A-Z <<<"${option#--}") image" --file-limit "$limit" "$option" "$target" "${big[@]}"
      [ "$option" = --png ] && expect_contains "$ERR" "PNG image $target: $part" "message for $target"
      [ "$option" = --svg ] && expect_contains "$ERR" "SVG image $target" "message for $target"
      expect_equal "$(fingerprint "$target")" "$before" "$target after a failed $option write"
    done
  done
  [ -z "$(find "$WORK" -maxdepth 1 -name '.*.png.*')" ] || fail "temporary files left: $(ls -A "$WORK")"
  expect_refusal 1 "cannot write the PNG image $WORK/missing/code.png: No such file or directory" bitanswer REQ --png "$WORK/missing/code.png"
  expect_refusal 1 "cannot write the SVG image $WORK/missing/code.svg: No such file or directory" bitanswer REQ --svg "$WORK/missing/code.svg"
  ln -s nowhere.png "$WORK/dangling.png"
  expect_refusal 1 "a symbolic link to a missing file" bitanswer REQ --png "$WORK/dangling.png"
  [ -L "$WORK/dangling.png" ] || fail "the dangling link was removed"

  # Written: a replaced file keeps its permissions, a link keeps pointing at its
  # file, a FIFO is written in place.
  need_zbarimg
  run_tool bitanswer REQ --png "$WORK/keep.png"
  expect_equal "$RC" 0 "replacing an image ($ERR)"
  expect_equal "$(stat -c %a "$WORK/keep.png")" 640 "permissions of a replaced image"
  expect_equal "$(read_qr "$WORK/keep.png")" "$OUT" "replaced image"
  run_tool bitanswer REQ --png "$WORK/link.png"
  [ -L "$WORK/link.png" ] || fail "writing through a link replaced the link"
  expect_equal "$(read_qr "$WORK/target.png")" "$OUT" "image written through a link"
  mkfifo "$WORK/fifo"
  cat "$WORK/fifo" >"$WORK/from-fifo.png" &
  run_tool bitanswer REQ --png "$WORK/fifo"
  wait
  expect_equal "$RC" 0 "writing into a FIFO ($ERR)"
  expect_equal "$(read_qr "$WORK/from-fifo.png")" "$OUT" "image written into a FIFO"
}

# Faults of input and output that a careless user meets, one table: how the tool
# is run, its exit status, and what its message says.
messages() {
  local data
  # Four cipher blocks: the body ends in "==".
  run_tool bitanswer "padded request text."
  data=$(request_data "$OUT")
  [[ "$data" == *[^=]== ]] || fail "no padding in [$data]"
  printf 'REQ-1\r\n' | iconv -t utf-16le >"$WORK/utf16.txt"
  printf '%s\n%s\n' "$data" "$data" >"$WORK/two-addresses.txt"
  expect_refusal 1 "cannot read standard input: Is a directory" --input "$WORK" bitanswer -
  expect_refusal 1 "cannot read standard input: Bad file descriptor" --closed-input bitanswer -
  expect_refusal 1 "the request text holds a NUL byte at offset 1: is it UTF-16?" --input "$WORK/utf16.txt" bitanswer -
  expect_refusal 1 "the address holds a NUL byte at offset 1" --input "$WORK/utf16.txt" open -
  expect_refusal 1 "line end at offset ${#data}: give one address" --input "$WORK/two-addresses.txt" open -
  # Characters after the padding.
  expect_refusal 1 "the text holds no request data" open "${data}x"
  expect_refusal 1 "the text holds no request data" open "${data%%=*}=A=="
  expect_refusal 2 "--png and --svg name the same file 'code'" bitanswer --png code --svg code REQ
  expect_refusal 2 "--qr draws on standard output, which the image '-' takes" bitanswer --qr --png - REQ
  expect_refusal 2 "--png and --svg name the same file '-'" --svg - bitanswer --png - REQ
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
