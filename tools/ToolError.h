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
    ToolError(int exitCode, const std::string& message) : std::runtime_error(message), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};

inline ToolError UsageError(const std::string& message) { return ToolError(kExitUsage, message); }
inline ToolError Failure(const std::string& message) { return ToolError(kExitFailure, message); }

#endif  // SHORTCODE_TOOLERROR_H
