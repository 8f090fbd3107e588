// `shortcode open`: opens a request address or bare request data.
#ifndef SHORTCODE_OPENCOMMAND_H
#define SHORTCODE_OPENCOMMAND_H

#include "ToolOptions.h"

// Prints the payload on standard output and what the request is on standard
// error; throws a Failure naming the cause when the library refuses the request.
void RunOpen(const ToolOptions& options);

#endif  // SHORTCODE_OPENCOMMAND_H
