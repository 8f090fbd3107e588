#include "HelpTexts.h"

#ifndef SHORTCODE_VERSION
#error "SHORTCODE_VERSION is set by the build"
#endif

namespace {

constexpr char kExitStatuses[] = R"(Exit status:
  0  success
  1  no request could be built or opened, or an image or standard output
     could not be written
  2  a command line that cannot be used)";

}  // namespace

std::string ProgramDescription() {
    return "Builds the text of a QR code (a request address of the short-code web service) for a Bitanswer "
           "or "
           "FNO licence activation or return, or opens such a request.";
}

std::string MainFooter() {
    return std::string(R"(
Examples:
  shortcode bitanswer - < request.txt
  shortcode --png code.png bitanswer --return REQUEST-TEXT
  shortcode fno --request-code RC --license-code LC --machine-id M --product-name P
  shortcode open 'https://.../Activation/FnoActive?request=AbCd...'
  shortcode keygen service.key
  shortcode fno --seal-to PUBLIC-KEY --request-code RC --license-code LC ...
  shortcode open --key service.key 'https://.../Activation/FnoActive?request=2...'

Output options and --return may come before or after the command. Options take
their value as "--opt VALUE" or "--opt=VALUE"; "--" ends the options.
'shortcode COMMAND --help' shows a command's options.

)") + kExitStatuses;
}

std::string BuildFooter() {
    return std::string(R"(
The address goes to standard output, alone on the first line; notes, warnings
and errors go to standard error. Output options may also come before the
command.

)") + kExitStatuses;
}

std::string OpenFooter() {
    return std::string(R"(
The payload goes to standard output; what the request is, and that its
identifyCode fits, goes to standard error. A sealed request (request data
"2...") opens only with a --key file that holds its private key, and only
from its address or its path ("/Activation/...?request=2...").

)") + kExitStatuses;
}

std::string KeygenFooter() {
    return std::string(R"(
The public key text goes to standard output, alone on its line; give it to
--seal-to, or build the library with it (DIVOVIVAZEZO_SEALING_KEY). The
private key file is for the service alone (shortcode-service --key).

)") + kExitStatuses;
}

std::string VersionText() { return "shortcode (DIvOvivaZezo) " SHORTCODE_VERSION; }
