# Shared by the tool tests: running the tool, assertions, an independent CRC-32
# and the QR readers. SHORTCODE names the tool under test.
set -euo pipefail
: "${SHORTCODE:?SHORTCODE must name the shortcode program}"
TESTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$TESTS_DIR/../support/assertions.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/shortcode-test.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# SHORTCODE_RUNNER, when set, is the command that runs the tool (such as valgrind).
read -r -a RUNNER <<<"${SHORTCODE_RUNNER:-}"

need_zbarimg() {
  command -v zbarimg >/dev/null || { echo "zbarimg is missing (Debian: zbar-tools)"; exit $SKIP; }
}

# run_tool [--input FILE|--closed-input] [--file-limit KB] ARGS...: runs the tool
# (with a file size limit, whose signal is ignored so that writes fail instead);
# sets RC, OUT and ERR (OUT and ERR without their final line end, as $(...) gives them).
run_tool() {
  local input=/dev/null closed=0 limit=unlimited
  if [ "${1:-}" = --input ]; then input=$2; shift 2; fi
  if [ "${1:-}" = --closed-input ]; then closed=1; shift; fi
  if [ "${1:-}" = --file-limit ]; then limit=$2; shift 2; fi
  set +e
  if [ $closed = 1 ]; then
    "${RUNNER[@]}" "$SHORTCODE" "$@" <&- >"$WORK/stdout" 2>"$WORK/stderr"
  else
    (ulimit -f "$limit" && trap '' XFSZ && exec "${RUNNER[@]}" "$SHORTCODE" "$@") <"$input" >"$WORK/stdout" 2>"$WORK/stderr"
  fi
  RC=$?
  set -e
  OUT=$(tr -d '\0' <"$WORK/stdout")  # an image on standard output holds NUL bytes
  ERR=$(cat "$WORK/stderr")
}

# The text of the QR code in an image, as zbar reads it. Only QR codes are looked
# for: in a large code zbar may also find a spurious linear barcode.
read_qr() {
  zbarimg --raw -q -Sdisable -Sqrcode.enable "$1" 2>/dev/null
}

read_svg_qr() {
  awk -f "$TESTS_DIR/svg-to-pgm.awk" "$1" >"$WORK/svg.pgm"
  read_qr "$WORK/svg.pgm"
}

# Standard input: the tool's terminal drawing (without the address line).
read_terminal_qr() {
  sed 's/\xe2\x96\x88/F/g; s/\xe2\x96\x80/U/g; s/\xe2\x96\x84/L/g' | awk -f "$TESTS_DIR/halfblocks-to-pgm.awk" >"$WORK/terminal.pgm"
  read_qr "$WORK/terminal.pgm"
}

# The request data of an address: what follows "request=".
request_data() {
  echo "${1#*request=}"
}
