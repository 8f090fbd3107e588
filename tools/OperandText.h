// An operand as given, or read from standard input when it is "-".
#ifndef SHORTCODE_OPERANDTEXT_H
#define SHORTCODE_OPERANDTEXT_H

#include <string>

// For "-", all of standard input less one trailing "\n" or "\r\n": the line end
// that `echo` or a file's last line adds is not part of the text. Throws a
// Failure naming the cause when standard input cannot be read.
std::string OperandText(const std::string& operand);

// Texts cross the library as NUL-terminated strings, so a NUL byte would cut one
// short; it mostly comes from a UTF-16 file. Throws a Failure saying where.
void RefuseNulByte(const std::string& text, const std::string& what);

#endif  // SHORTCODE_OPERANDTEXT_H
