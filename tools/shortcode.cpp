// shortcode: builds, shows and opens the request addresses of the DIvOvivaZezo
// library from the command line, through the library's public interface only.
#include <exception>
#include <iostream>

#include "BuildCommands.h"
#include "CommandLine.h"
#include "KeyFiles.h"
#include "Messages.h"
#include "OpenCommand.h"
#include "ToolError.h"

namespace {

void Run(const ToolOptions& options) {
    switch (options.command) {
        case ToolCommand::Help:
        case ToolCommand::Version:
            std::cout << options.helpText;
            break;
        case ToolCommand::Bitanswer:
            RunBitanswer(options);
            break;
        case ToolCommand::Fno:
            RunFno(options);
            break;
        case ToolCommand::Open:
            RunOpen(options);
            break;
        case ToolCommand::Keygen:
            RunKeygen(options);
            break;
    }
    std::cout.flush();
    if (!std::cout) throw Failure("cannot write to standard output");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Run(ParseCommandLine(argc, argv));
        return 0;
    } catch (const ToolError& error) {
        const bool usage = error.exitCode() == kExitUsage;
        Report(std::string(error.what()) + (usage ? " (try '" + error.helpCommand() + " --help')" : ""));
        return error.exitCode();
    } catch (const std::exception& error) {
        Report(error.what());
        return kExitFailure;
    }
}
