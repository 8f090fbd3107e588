// The prose of --help and --version; the option lists come from the declarations.
#ifndef SHORTCODE_HELPTEXTS_H
#define SHORTCODE_HELPTEXTS_H

#include <string>

std::string ProgramDescription();
std::string MainFooter();
std::string BuildFooter();
std::string OpenFooter();
std::string KeygenFooter();
std::string VersionText();

#endif  // SHORTCODE_HELPTEXTS_H
