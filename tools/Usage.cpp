#include "Usage.h"

#ifndef SHORTCODE_VERSION
#error "SHORTCODE_VERSION is set by the build"
#endif

std::string UsageText() {
    return R"(Usage:
  shortcode [OUTPUT OPTIONS] bitanswer [--return] REQUEST
  shortcode [OUTPUT OPTIONS] fno --request-code CODE --license-code CODE
                                 --machine-id ID --product-name NAME [--return]
  shortcode open ADDRESS-OR-REQUEST-DATA

Builds the text of a QR code (a request address of the short-code web service)
for a Bitanswer or FNO licence activation or return, or opens such a request.

Commands:
  bitanswer REQUEST     a Bitanswer request text; "-" reads it from standard
                        input, less one trailing line end
  fno                   an FNO request; every value is required, an empty one
                        is given as "" (the request code must not be empty, nor
                        the licence code of an activation)
  open TEXT             splits a request address, or bare request data (seed and
                        envelope body), opens the envelope and prints the payload;
                        "-" reads TEXT from standard input

Request options:
  --return              a return request (default: an activation)
  --request-code CODE   --license-code CODE   --machine-id ID   --product-name NAME
                        the values of an FNO request

Output options (bitanswer and fno):
  --qr, --no-qr         draw, or do not draw, the QR code in the terminal
                        (default: draw it when standard output is a terminal)
  --png FILE            write the QR code as a PNG image
  --svg FILE            write the QR code as an SVG image
  --module-size N       pixels (PNG) or units (SVG) per module, 1 to 40 (default 8)
  --margin N            quiet zone around the code in modules, 0 to 40 (default 4)
  --ec L|M|Q|H          error correction level (default M)

  -h, --help            show this help
  --version             show the version

The address goes to standard output, alone on the first line; notes, warnings
and errors go to standard error. Options take their value as "--opt VALUE" or
"--opt=VALUE"; "--" ends the options. Exit status: 0 on success, 1 when no
request could be built or opened, 2 for a command line that cannot be used.
)";
}

std::string VersionText() { return "shortcode (DIvOvivaZezo) " SHORTCODE_VERSION "\n"; }
