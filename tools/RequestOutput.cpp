#include "RequestOutput.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "ImageLayout.h"
#include "Messages.h"
#include "OutputFile.h"
#include "PngImage.h"
#include "QrSymbol.h"
#include "SvgImage.h"
#include "TerminalDrawing.h"
#include "ToolError.h"

namespace {

// Colours only where they are understood and wanted (https://no-color.org).
bool TerminalTakesColours() {
    const char* term = std::getenv("TERM");
    const char* noColour = std::getenv("NO_COLOR");
    return StandardOutputIsTerminal() && (noColour == nullptr || *noColour == '\0') &&
           (term == nullptr || std::strcmp(term, "dumb") != 0);
}

void ReportSymbol(const QrSymbol& symbol, ErrorCorrection level) {
    Report("QR code version " + std::to_string(symbol.version) + ", " + std::to_string(symbol.width) + "x" +
           std::to_string(symbol.width) + " modules, error correction " + LevelLetter(level));
    if (symbol.version > kLargestEasilyScannedVersion) {
        Report("warning: QR codes beyond version " + std::to_string(kLargestEasilyScannedVersion) +
               " are hard for phones to scan" +
               (level == ErrorCorrection::L ? "" : "; a lower --ec level makes this one smaller"));
    }
}

void PrintAddress(const std::string& address, bool imageOnStandardOutput) {
    if (imageOnStandardOutput) {
        Report("address: " + address);
    } else {
        std::cout << address << '\n';
    }
}

}  // namespace

void ShowRequest(const std::string& address, const QrOutputOptions& output) {
    const bool imageOnStandardOutput = output.ImageOnStandardOutput();
    const bool images = !output.pngPath.empty() || !output.svgPath.empty();
    const bool drawInTerminal =
        !imageOnStandardOutput && (output.terminal == TerminalQr::On ||
                                   (output.terminal == TerminalQr::Auto && StandardOutputIsTerminal()));
    // Without an explicit --qr, --png or --svg the address alone is still an answer.
    const bool qrAskedFor = output.terminal == TerminalQr::On || images;
    const bool fits = address.size() <= LargestQrText(output.errorCorrection);
    if (!fits && !qrAskedFor) {
        if (drawInTerminal) {
            Report("note: " + TooLongForQr(address.size(), output.errorCorrection));
        } else if (address.size() > LargestQrText(ErrorCorrection::L)) {
            Report("warning: the address (" + std::to_string(address.size()) +
                   " bytes) is too long for any QR code (at most " +
                   std::to_string(LargestQrText(ErrorCorrection::L)) + " bytes, at --ec L)");
        }
    }
    // No QR code is made when none is shown.
    if ((!drawInTerminal && !images) || (!fits && !qrAskedFor)) {
        PrintAddress(address, imageOnStandardOutput);
        return;
    }
    const QrSymbol symbol = EncodeQrSymbol(address, output.errorCorrection);
    ReportSymbol(symbol, output.errorCorrection);

    // The images first: standard output holds an address only when all went well.
    const ImageLayout layout{output.moduleSize, output.margin};
    if (!output.pngPath.empty()) {
        WriteOutputFile(output.pngPath, "PNG image",
                        [&](std::FILE* file) { return WriteQrPng(file, symbol, layout); });
    }
    if (!output.svgPath.empty()) {
        WriteOutputFile(output.svgPath, "SVG image",
                        [&](std::FILE* file) { return WriteQrSvg(file, symbol, layout); });
    }
    PrintAddress(address, imageOnStandardOutput);
    if (drawInTerminal) DrawQrInTerminal(std::cout, symbol, output.margin, TerminalTakesColours());
}
