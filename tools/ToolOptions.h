// What the command line asks for, once parsed.
#ifndef SHORTCODE_TOOLOPTIONS_H
#define SHORTCODE_TOOLOPTIONS_H

#include <string>
#include <vector>

#include "ErrorCorrection.h"

enum class ToolCommand { Help, Version, Bitanswer, Fno, Open, Keygen };

// Auto draws the QR code in the terminal only when standard output is one.
enum class TerminalQr { Auto, On, Off };

// The file name that stands for standard output.
constexpr char kStandardOutputName[] = "-";

struct QrOutputOptions {
    TerminalQr terminal = TerminalQr::Auto;
    std::string pngPath;  // empty: no PNG; "-": to standard output
    std::string svgPath;  // empty: no SVG; "-": to standard output
    ErrorCorrection errorCorrection = ErrorCorrection::M;
    int moduleSize = 8;  // pixels (PNG) or user units (SVG) per module
    int margin = 4;      // quiet zone, in modules

    bool ImageOnStandardOutput() const {
        return pngPath == kStandardOutputName || svgPath == kStandardOutputName;
    }
};

struct ToolOptions {
    ToolCommand command = ToolCommand::Help;
    std::string helpText;  // Help and Version: what to print
    bool returnRequest = false;
    std::string operand;  // bitanswer: the request text or "-"; open: the address or "-"; keygen: the file
    std::string sealTo;   // bitanswer, fno: the public key text to seal for; empty: as the library builds
    std::vector<std::string> keyFiles;  // open: private key files for sealed requests
    std::string requestCode;            // fno: its four values
    std::string licenseCode;
    std::string machineId;
    std::string productName;
    QrOutputOptions output;
};

#endif  // SHORTCODE_TOOLOPTIONS_H
