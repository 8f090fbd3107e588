// Opens an envelope through the library's DecryptionAES_Export, keeping what the
// library writes to std::cout (its damaged-padding message) apart from the payload.
#ifndef SHORTCODE_ENVELOPEOPENING_H
#define SHORTCODE_ENVELOPEOPENING_H

#include <string>

struct OpenedEnvelope {
    std::string payload;        // the empty text when the envelope does not open
    std::string libraryOutput;  // what the library wrote to std::cout meanwhile
};

// Throws a Failure when the library returns no buffer (out of memory).
OpenedEnvelope OpenEnvelope(const std::string& seed, const std::string& body);

#endif  // SHORTCODE_ENVELOPEOPENING_H
