// Draws a QR code with Unicode half blocks: one character cell holds two modules,
// one above the other.
#ifndef SHORTCODE_TERMINALDRAWING_H
#define SHORTCODE_TERMINALDRAWING_H

#include <ostream>

#include "QrSymbol.h"

// Light modules are drawn as block glyphs and dark ones as blank cells. With
// `coloured`, ANSI colours make the glyphs white on black so that the code reads
// the same on light and dark terminals; without, it assumes light text on a dark
// background.
void DrawQrInTerminal(std::ostream& out, const QrSymbol& symbol, int margin, bool coloured);

#endif  // SHORTCODE_TERMINALDRAWING_H
