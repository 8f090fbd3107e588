// shortcode: builds, shows and opens the request addresses of the DIvOvivaZezo
// library from the command line, through the library's public interface only.
#include <exception>
#include <iostream>

#include "BuildCommands.h"
#include "CommandLine.h"
#include "OpenCommand.h"
#include "ToolError.h"
#include "Usage.h"

namespace {

void Run(const ToolOptions& options) {
    switch (options.command) {
        case ToolCommand::Help: std::cout << UsageText(); break;
        case ToolCommand::Version: std::cout << VersionText(); break;
        case ToolCommand::Bitanswer: RunBitanswer(options); break;
        case ToolCommand::Fno: RunFno(options); break;
        case ToolCommand::Open: RunOpen(options); break;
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
        std::cerr << "shortcode: " << error.what() << " (" << kUsageHint << ")\n";
        return error.exitCode();
    } catch (const std::exception& error) {
        std::cerr << "shortcode: " << error.what() << "\n";
        return kExitFailure;
    }
}
