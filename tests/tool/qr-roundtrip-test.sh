#!/usr/bin/env bash
# The QR codes that the tool draws hold exactly the address it prints (read back
# by zbar, an independent reader), and `shortcode open` of that address gives the
# payload back. Usage: qr-roundtrip-test.sh CASE; SHORTCODE and SERVICE_URL set.
source "$(dirname "$0")/support.sh"
: "${SERVICE_URL:?SERVICE_URL must hold the service base address}"
need_zbarimg

# expect_address ADDRESS PATH: the printed address is the service address, the
# path and the request data (a 4-letter seed and a base64url body).
expect_address() {
  [[ "$1" =~ ^"$SERVICE_URL$2?request="[A-Za-z]{4}[A-Za-z0-9_-]+=*$ ]] || fail "not a $2 request address: [$1]"
}

# expect_opens ADDRESS PAYLOAD DESCRIPTION: open gives the payload back, from the
# address and from its bare request data.
expect_opens() {
  run_tool open "$1"
  expect_equal "$RC" 0 "open exit status ($ERR)"
  expect_equal "$OUT" "$2" "opened payload"
  expect_contains "$ERR" "$3" "open names the request"
  run_tool open "$(request_data "$1")"
  expect_equal "$RC" 0 "open of bare request data ($ERR)"
  expect_equal "$OUT" "$2" "payload of bare request data"
}

# The side of the QR symbol, from the tool's report on standard error.
symbol_modules() {
  [[ "$1" =~ ([0-9]+)x[0-9]+\ modules ]] || fail "no module count in [$1]"
  echo "${BASH_REMATCH[1]}"
}

png_width() {
  od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'
}

bitanswer_png() {
  local text kind flag path modules
  # Request texts with the payload's own separators, a blank and non-ASCII bytes.
  for text in "BA-REQ-0001" "key:value,other:1 with blank" $'caf\xc3\xa9-\xe8\xaf\xb7\xe6\xb1\x82'; do
    for kind in activation return; do
      flag=()
      path=/Activation/linuxActive
      if [ $kind = return ]; then
        flag=(--return)
        path=/Activation/linuxReturn
      fi
      run_tool bitanswer "${flag[@]}" "$text" --png "$WORK/code.png" --module-size 3 --margin 2
      expect_equal "$RC" 0 "bitanswer exit status ($ERR)"
      expect_address "$OUT" "$path"
      expect_equal "$(read_qr "$WORK/code.png")" "$OUT" "PNG of a Bitanswer $kind request"
      modules=$(symbol_modules "$ERR")
      expect_equal "$(png_width "$WORK/code.png")" $(((modules + 4) * 3)) "PNG width (3 pixels a module, margin 2)"
      expect_opens "$OUT" "requestInfo:$text,identifyCode:$(identify_code "$text")" "Bitanswer $kind request"
    done
  done
}

fno_png() {
  local address
  run_tool fno --request-code "FNO-RC-7731" --license-code "LIC-42" --machine-id "host 01" \
    --product-name 'Viewer 24" Pro' --png "$WORK/code.png"
  expect_equal "$RC" 0 "fno exit status ($ERR)"
  expect_address "$OUT" /Activation/FnoActive
  expect_equal "$(read_qr "$WORK/code.png")" "$OUT" "PNG of an FNO activation request"
  expect_opens "$OUT" "{\"requestCode\": \"FNO-RC-7731\",\"licenseCode\": \"LIC-42\",\"identifyCode\": \"$(identify_code FNO-RC-7731LIC-42)\",\"machineId\": \"host 01\",\"productName\": \"Viewer 24\" Pro\"}" "FNO activation request"

  # A return needs no licence code; the option is still given, empty.
  run_tool fno --return --request-code=RC9 --license-code= --machine-id=M --product-name=P --png "$WORK/code.png"
  expect_equal "$RC" 0 "fno return exit status ($ERR)"
  expect_address "$OUT" /Activation/FnoReturn
  expect_equal "$(read_qr "$WORK/code.png")" "$OUT" "PNG of an FNO return request"
  expect_opens "$OUT" "{\"requestCode\": \"RC9\",\"licenseCode\": \"\",\"identifyCode\": \"$(identify_code RC9)\",\"machineId\": \"M\",\"productName\": \"P\"}" "FNO return request"

  # Values that hold the layout's own separator open too.
  run_tool --no-qr fno --request-code 'R",' --license-code L --machine-id m --product-name p
  expect_equal "$RC" 0 "fno with \", in its values ($ERR)"
  expect_opens "$OUT" "{\"requestCode\": \"R\",\",\"licenseCode\": \"L\",\"identifyCode\": \"$(identify_code 'R",L')\",\"machineId\": \"m\",\"productName\": \"p\"}" "FNO activation request"
}

svg() {
  run_tool bitanswer "svg-request" --svg "$WORK/code.svg" --module-size 5 --margin 3
  expect_equal "$RC" 0 "bitanswer --svg exit status ($ERR)"
  expect_equal "$(read_svg_qr "$WORK/code.svg")" "$OUT" "SVG"
  local modules side
  modules=$(symbol_modules "$ERR")
  side=$(((modules + 6) * 5))
  grep -q "width=\"$side\" height=\"$side\"" "$WORK/code.svg" || fail "SVG is not $side units wide"
  [ "$(grep -c '<path' "$WORK/code.svg")" = 1 ] || fail "SVG holds more than one path"
  # The finder patterns put dark modules in the first and last row and column.
  local extent
  extent=$(grep -o 'M[0-9]* [0-9]*h[0-9]*' "$WORK/code.svg" | tr 'Mh' '  ' |
    awk 'NR == 1 { l = $1; t = $2; r = $1 + $3; b = $2 } { if ($1 < l) l = $1; if ($1 + $3 > r) r = $1 + $3
         if ($2 < t) t = $2; if ($2 > b) b = $2 } END { print l, t, r, b + 1 }')
  expect_equal "$extent" "3 3 $((modules + 3)) $((modules + 3))" "dark modules' extent (left top right bottom)"
}

terminal() {
  local margin modules
  for margin in 4 1; do
    run_tool fno --qr --margin $margin --request-code RC --license-code LC --machine-id M --product-name P
    expect_equal "$RC" 0 "fno --qr exit status ($ERR)"
    local address
    address=$(head -n 1 <<<"$OUT")
    expect_address "$address" /Activation/FnoActive
    expect_equal "$(tail -n +2 <<<"$OUT" | read_terminal_qr)" "$address" "terminal drawing with margin $margin"
    # Two modules a line; the quiet zone is light (a full block) all round.
    modules=$(symbol_modules "$ERR")
    expect_equal "$(($(wc -l <<<"$OUT") - 1))" $(((modules + 2 * margin + 1) / 2)) "lines of the drawing"
    if [ $margin -ge 2 ]; then
      local quiet
      quiet=$(printf '\u2588%.0s' $(seq $((modules + 2 * margin))))
      expect_equal "$(sed -n 2p <<<"$OUT")" "$quiet" "top line of the drawing with margin $margin"
    fi
  done
  # Not a terminal and no --qr: the address alone.
  run_tool bitanswer "piped"
  expect_equal "$(wc -l <"$WORK/stdout")" 1 "lines written into a pipe"
}

stdin_request() {
  local input expected
  # One trailing "\n" or "\r\n" is dropped; a second line end is part of the text.
  for input in $'from stdin\n' $'from stdin\r\n' 'from stdin' $'two line ends\n\n'; do
    printf '%s' "$input" >"$WORK/request.txt"
    expected=${input%$'\n'}
    expected=${expected%$'\r'}
    run_tool --input "$WORK/request.txt" bitanswer - --png "$WORK/code.png"
    expect_equal "$RC" 0 "bitanswer - exit status ($ERR)"
    expect_equal "$(read_qr "$WORK/code.png")" "$OUT" "PNG of a request read from standard input"
    run_tool open "$OUT"
    expect_equal "$OUT" "requestInfo:$expected,identifyCode:$(identify_code "$expected")" "payload of a request read from standard input"
  done
  # open - reads the address from standard input too.
  run_tool bitanswer "via stdin"
  printf '%s\n' "$OUT" >"$WORK/address.txt"
  run_tool --input "$WORK/address.txt" open -
  expect_equal "$OUT" "requestInfo:via stdin,identifyCode:$(identify_code "via stdin")" "open -"
}

# Output options may come before or after the command, each value as "--opt VALUE"
# or "--opt=VALUE"; numbers may have leading zeros.
option_placement() {
  local placement
  local -a placements=(
    "--png $WORK/code.png bitanswer placed"
    "bitanswer --png $WORK/code.png placed"
    "bitanswer placed --png=$WORK/code.png"
    "--ec=l --module-size 0003 bitanswer --margin=00 --png $WORK/code.png placed"
    "--return bitanswer --png $WORK/code.png placed"
  )
  for placement in "${placements[@]}"; do
    rm -f "$WORK/code.png"
    # shellcheck disable=SC2086
    run_tool $placement
    expect_equal "$RC" 0 "exit status of shortcode $placement ($ERR)"
    expect_equal "$(read_qr "$WORK/code.png")" "$OUT" "PNG of shortcode $placement"
  done
  [[ "$OUT" == *"/Activation/linuxReturn?"* ]] || fail "--return before the command builds no return: [$OUT]"
  # Numbers are decimal: 010 is ten, not eight.
  run_tool --ec=l --module-size 010 bitanswer --margin=00 --png "$WORK/code.png" placed
  expect_contains "$ERR" "error correction L" "--ec=l"
  expect_equal "$(png_width "$WORK/code.png")" $(($(symbol_modules "$ERR") * 10)) "PNG width with --module-size 010 --margin=00"
}

error_correction() {
  # Each level decodes; a stronger level never needs a smaller symbol.
  local level previous=0 modules
  for level in L M Q H; do
    run_tool bitanswer "error correction levels" --ec $level --png "$WORK/code.png"
    expect_equal "$RC" 0 "--ec $level exit status ($ERR)"
    expect_contains "$ERR" "error correction $level" "report of --ec $level"
    expect_equal "$(read_qr "$WORK/code.png")" "$OUT" "PNG at level $level"
    modules=$(symbol_modules "$ERR")
    [ "$modules" -ge "$previous" ] || fail "level $level gives $modules modules, fewer than $previous"
    previous=$modules
  done
}

long_requests() {
  local long
  long=$(printf 'R%.0s' {1..1400})
  run_tool bitanswer "$long" --png "$WORK/code.png"
  expect_equal "$RC" 0 "long request exit status ($ERR)"
  expect_contains "$ERR" "warning: QR codes beyond version 25" "warning for a large code"
  expect_equal "$(read_qr "$WORK/code.png")" "$OUT" "PNG of a large code"

  long=$(printf 'R%.0s' {1..3000})
  run_tool bitanswer "$long" --png "$WORK/toolong.png"
  expect_equal "$RC" 1 "exit status when the address fits no QR code"
  expect_contains "$ERR" "too long for a QR code" "message when the address fits no QR code"
  [ ! -e "$WORK/toolong.png" ] || fail "an image was written for an address that fits no QR code"
  [[ "$ERR" =~ "which holds at most 2331 bytes"$ ]] || fail "a lower level suggested though none holds it: [$ERR]"
  # Without an image the address alone is still the answer.
  run_tool bitanswer "$long"
  expect_equal "$RC" 0 "exit status without an image"
  expect_address "$OUT" /Activation/linuxActive

  # Checked before the encoder is called, with both numbers; a lower level is only
  # suggested where one holds the address.
  long=$(printf 'R%.0s' {1..1500})
  run_tool bitanswer "$long" --ec H --png "$WORK/toolong.png"
  expect_equal "$RC" 1 "exit status at --ec H"
  expect_contains "$ERR" "bytes) is too long for a QR code at error correction level H, which holds at most 1273 bytes (--ec M holds up to 2331)" "message at --ec H"
  long=$(printf 'R%.0s' {1..2400})
  run_tool bitanswer "$long" --ec L --svg "$WORK/toolong.svg"
  expect_equal "$RC" 1 "exit status at --ec L"
  [[ "$ERR" =~ too\ long.*level\ L,\ which\ holds\ at\ most\ 2953\ bytes$ ]] || fail "message at --ec L: [$ERR]"

  # Without a QR code nothing is encoded, however long the text; an address too
  # long for any QR code is still printed, with a warning.
  head -c 200000 /dev/zero | tr '\0' y >"$WORK/huge.txt"
  run_tool --input "$WORK/huge.txt" --no-qr bitanswer -
  expect_equal "$RC" 0 "exit status for a huge request ($ERR)"
  expect_address "$OUT" /Activation/linuxActive
  [[ "$ERR" =~ ^"shortcode: warning: the address ("[0-9]+" bytes) is too long for any QR code (at most 2953 bytes, at --ec L)"$ ]] || fail "warning for a huge request: [$ERR]"
  run_tool --no-qr bitanswer short
  expect_equal "$ERR" "" "standard error of --no-qr for a short request"
}

# --png - and --svg - write the image to standard output and the address to
# standard error.
image_to_stdout() {
  local option
  for option in --png --svg; do
    run_tool bitanswer "image on stdout" "$option" -
    expect_equal "$RC" 0 "exit status of $option - ($ERR)"
    cp "$WORK/stdout" "$WORK/stdout.image"
    [[ "$ERR" =~ "shortcode: address: "(https://[^$'\n']*) ]] || fail "no address on standard error: [$ERR]"
    if [ $option = --png ]; then
      expect_equal "$(read_qr "$WORK/stdout.image")" "${BASH_REMATCH[1]}" "PNG on standard output"
    else
      expect_equal "$(read_svg_qr "$WORK/stdout.image")" "${BASH_REMATCH[1]}" "SVG on standard output"
    fi
  done
}

# Request texts are untrusted: on a terminal, control bytes of a payload are shown
# escaped; into a pipe or file the payload stays byte-exact; messages on standard
# error are always escaped.
untrusted_bytes() {
  local text=$'x\e]0;PWNED\a\e[2J' address data escaped='x\x1b]0;PWNED\x07\x1b[2J'
  run_tool bitanswer "$text"
  address=$OUT
  data=$(request_data "$address")
  run_tool open "$address"
  expect_equal "$RC" 0 "open exit status ($ERR)"
  expect_equal "$OUT" "requestInfo:$text,identifyCode:$(identify_code "$text")" "payload into a file"
  command -v script >/dev/null || { echo "script is missing (Debian: bsdutils)"; exit $SKIP; }
  local command
  printf -v command '%q ' "${RUNNER[@]}" "$SHORTCODE" open "$address"
  script -qec "$command" /dev/null </dev/null >"$WORK/terminal.txt" 2>&1
  expect_contains "$(cat "$WORK/terminal.txt")" "requestInfo:$escaped,identifyCode:" "payload on a terminal"
  ! grep -q $'\e' "$WORK/terminal.txt" || fail "an escape byte reached the terminal"
  run_tool open $'https://h/\e]0;PWNED\a/x?request='"$data"
  expect_contains "$ERR" 'the path is "/\x1b]0;PWNED\x07/x"' "the path on standard error"
  ! grep -q $'\e' "$WORK/stderr" || fail "an escape byte reached standard error"
}

"$1"
echo "PASS: $1"
