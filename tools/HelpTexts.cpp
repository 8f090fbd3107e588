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
identifyCode fits, goes to standard error.

)") + kExitStatuses;
}

std::string VersionText() { return "shortcode (DIvOvivaZezo) " SHORTCODE_VERSION; }
