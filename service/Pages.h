// The pages the service answers with: small, without script, styled by the one
// stylesheet that the service serves itself.
#ifndef SHORTCODE_SERVICE_PAGES_H
#define SHORTCODE_SERVICE_PAGES_H

#include <string>

#include "divovivazezo.hpp"

namespace divovivazezo::service {

enum class ErrorPage {
    Unreadable,        // 400: the request data does not open
    BadHttp,           // 400: not an HTTP request the service can read
    NotFound,          // 404
    MethodNotAllowed,  // 405
    BodyTooLarge,      // 413
    TargetTooLong,     // 414
    HeadersTooLarge,   // 431
    Internal,          // 500
    BackendFailed,     // 502
    Unavailable,       // 503
};

unsigned StatusOf(ErrorPage page);

// Made once, kept for the life of the process.
const std::string& ErrorPageHtml(ErrorPage page);

// The page of an opened request: what it is, its fields and the reference for
// support; with a response code when a back end gave one, otherwise the note
// that the request is valid.
std::string RequestPageHtml(const RequestView& request, const std::string* responseCode);

// The stylesheet at kStyleSheetPath.
extern const char* const kStyleSheetPath;
const std::string& StyleSheet();

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_PAGES_H
