#include "OperandText.h"

#include <iostream>
#include <iterator>

#include "ToolError.h"

std::string OperandText(const std::string& operand) {
    if (operand != "-") return operand;
    std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (std::cin.bad()) throw Failure("cannot read standard input");
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
    }
    return text;
}
