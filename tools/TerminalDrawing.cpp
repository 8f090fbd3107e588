#include "TerminalDrawing.h"

namespace {

constexpr char kUpperHalf[] = "\u2580";
constexpr char kLowerHalf[] = "\u2584";
constexpr char kFullBlock[] = "\u2588";
constexpr char kWhiteOnBlack[] = "\x1b[97;40m";
constexpr char kResetColours[] = "\x1b[0m";

const char* Cell(bool upperLight, bool lowerLight) {
    if (upperLight && lowerLight) return kFullBlock;
    if (upperLight) return kUpperHalf;
    if (lowerLight) return kLowerHalf;
    return " ";
}

}  // namespace

void DrawQrInTerminal(std::ostream& out, const QrSymbol& symbol, int margin, bool coloured) {
    const int side = symbol.width + 2 * margin;
    // An odd side leaves the lower half of the last row outside the code: light.
    for (int y = 0; y < side; y += 2) {
        if (coloured) out << kWhiteOnBlack;
        for (int x = 0; x < side; ++x) {
            const bool upperLight = !symbol.IsDark(x - margin, y - margin);
            const bool lowerLight = !symbol.IsDark(x - margin, y + 1 - margin);
            out << Cell(upperLight, lowerLight);
        }
        if (coloured) out << kResetColours;
        out << '\n';
    }
}
