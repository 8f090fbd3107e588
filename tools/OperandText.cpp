#include "OperandText.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ToolError.h"

namespace {

std::string AllOfStandardInput() {
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw Failure(std::string("cannot read standard input: ") + std::strerror(errno));
        if (count == 0) return text;
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace

std::string OperandText(const std::string& operand) {
    if (operand != "-") return operand;
    std::string text = AllOfStandardInput();
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
    }
    return text;
}

void RefuseNulByte(const std::string& text, const std::string& what) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string::npos) return;
    throw Failure(what + " holds a NUL byte at offset " + std::to_string(nul) + ": is it UTF-16?");
}
