// Shows a request address: its QR code in image files as the options ask, then
// the address on standard output, then its QR code drawn in the terminal.
#ifndef SHORTCODE_REQUESTOUTPUT_H
#define SHORTCODE_REQUESTOUTPUT_H

#include <string>

#include "ToolOptions.h"

// Reports the QR code's version and size on standard error. Throws a Failure
// when a QR code is asked for but the address does not fit one, or an image
// cannot be written.
void ShowRequest(const std::string& address, const QrOutputOptions& output);

#endif  // SHORTCODE_REQUESTOUTPUT_H
