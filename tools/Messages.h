// The tool's lines on standard error, and the escaping of untrusted bytes that
// a terminal would otherwise take as commands.
#ifndef SHORTCODE_MESSAGES_H
#define SHORTCODE_MESSAGES_H

#include <string>

// Control bytes (C0, DEL, and C1 as UTF-8 writes them) as \xNN; everything else as it is.
std::string Escaped(const std::string& text);

bool StandardOutputIsTerminal();

// "shortcode: MESSAGE" as one escaped line, written with a single write so that
// lines of tools running at once do not interleave.
void Report(const std::string& message);

#endif  // SHORTCODE_MESSAGES_H
