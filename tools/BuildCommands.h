// `shortcode bitanswer` and `shortcode fno`: build a request address through the
// library and show it.
#ifndef SHORTCODE_BUILDCOMMANDS_H
#define SHORTCODE_BUILDCOMMANDS_H

#include "ToolOptions.h"

// Throw a Failure, naming the reason, when the library builds no request.
void RunBitanswer(const ToolOptions& options);
void RunFno(const ToolOptions& options);

#endif  // SHORTCODE_BUILDCOMMANDS_H
