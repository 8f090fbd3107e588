// An operand as given, or read from standard input when it is "-".
#ifndef SHORTCODE_OPERANDTEXT_H
#define SHORTCODE_OPERANDTEXT_H

#include <string>

// For "-", all of standard input less one trailing "\n" or "\r\n": the line end
// that `echo` or a file's last line adds is not part of the text.
std::string OperandText(const std::string& operand);

#endif  // SHORTCODE_OPERANDTEXT_H
