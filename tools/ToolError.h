// The two ways the tool stops early: a command line it cannot use, or a request
// it cannot build or open. main() prints the message and exits with the code.
#ifndef SHORTCODE_TOOLERROR_H
#define SHORTCODE_TOOLERROR_H

#include <stdexcept>
#include <string>

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

class ToolError : public std::runtime_error {
public:
    // `helpCommand` names the help that explains a usage error: "shortcode", "shortcode fno", ...
    ToolError(int exitCode, const std::string& message, std::string helpCommand = {})
        : std::runtime_error(message), exitCode_(exitCode), helpCommand_(std::move(helpCommand)) {}
    int exitCode() const { return exitCode_; }
    const std::string& helpCommand() const { return helpCommand_; }

private:
    int exitCode_;
    std::string helpCommand_;
};

inline ToolError UsageError(const std::string& message, const std::string& helpCommand = "shortcode") {
    return ToolError(kExitUsage, message, helpCommand);
}
inline ToolError Failure(const std::string& message) { return ToolError(kExitFailure, message); }

#endif  // SHORTCODE_TOOLERROR_H
