#include "RequestOutput.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "ImageLayout.h"
#include "Messages.h"
#include "PngImage.h"
#include "QrSymbol.h"
#include "SvgImage.h"
#include "TerminalDrawing.h"
#include "ToolError.h"

namespace {

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

// Colours only where they are understood and wanted (https://no-color.org).
bool TerminalTakesColours() {
    const char* term = std::getenv("TERM");
    const char* noColour = std::getenv("NO_COLOR");
    return StandardOutputIsTerminal() && (noColour == nullptr || *noColour == '\0') &&
           (term == nullptr || std::strcmp(term, "dumb") != 0);
}

void ReportSymbol(const QrSymbol& symbol, char errorCorrection) {
    Report("QR code version " + std::to_string(symbol.version) + ", " + std::to_string(symbol.width) + "x" +
           std::to_string(symbol.width) + " modules, error correction " + errorCorrection);
    if (symbol.version > kLargestEasilyScannedVersion) {
        Report("warning: QR codes beyond version " + std::to_string(kLargestEasilyScannedVersion) +
               " are hard for phones to scan" +
               (errorCorrection == 'L' ? "" : "; a lower --ec level makes this one smaller"));
    }
}

}  // namespace

void ShowRequest(const std::string& address, const QrOutputOptions& output) {
    const bool drawInTerminal =
        output.terminal == TerminalQr::On || (output.terminal == TerminalQr::Auto && StandardOutputIsTerminal());
    // Without an explicit --qr, --png or --svg the address alone is still an answer.
    const bool qrAskedFor =
        output.terminal == TerminalQr::On || !output.pngPath.empty() || !output.svgPath.empty();
    QrSymbol symbol;
    try {
        symbol = EncodeQrSymbol(address, output.errorCorrection);
    } catch (const ToolError& error) {
        if (qrAskedFor) throw;
        Report(std::string("note: ") + error.what());
        std::cout << address << '\n';
        return;
    }
    ReportSymbol(symbol, output.errorCorrection);

    // The images first: standard output holds an address only when all went well.
    const ImageLayout layout{output.moduleSize, output.margin};
    if (!output.pngPath.empty()) WriteQrPng(output.pngPath, symbol, layout);
    if (!output.svgPath.empty()) WriteQrSvg(output.svgPath, symbol, layout);
    std::cout << address << '\n';
    if (drawInTerminal) DrawQrInTerminal(std::cout, symbol, output.margin, TerminalTakesColours());
}
