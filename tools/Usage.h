// The texts of --help and --version.
#ifndef SHORTCODE_USAGE_H
#define SHORTCODE_USAGE_H

#include <string>

std::string UsageText();
std::string VersionText();

// Appended to every error message.
constexpr char kUsageHint[] = "try 'shortcode --help'";

#endif  // SHORTCODE_USAGE_H
