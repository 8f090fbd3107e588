// The identifyCode that a payload's request text should carry: CRC-32 (as zlib
// computes it) over the text's bytes, with bit 31 cleared. Worked out with zlib
// itself, independently of the library's own code.
#ifndef SHORTCODE_IDENTIFYCODECHECK_H
#define SHORTCODE_IDENTIFYCODECHECK_H

#include <string>

std::string ExpectedIdentifyCode(const std::string& requestText);

#endif  // SHORTCODE_IDENTIFYCODECHECK_H
