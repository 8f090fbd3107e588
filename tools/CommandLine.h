// Turns argv into ToolOptions; throws a usage ToolError for anything it cannot use.
#ifndef SHORTCODE_COMMANDLINE_H
#define SHORTCODE_COMMANDLINE_H

#include "ToolOptions.h"

ToolOptions ParseCommandLine(int argc, const char* const* argv);

#endif  // SHORTCODE_COMMANDLINE_H
