// The error correction levels of a QR code, weakest first: the later the level,
// the more of the symbol may be lost and the fewer bytes it holds.
#ifndef SHORTCODE_ERRORCORRECTION_H
#define SHORTCODE_ERRORCORRECTION_H

#include <cstddef>

enum class ErrorCorrection { L, M, Q, H };

constexpr ErrorCorrection kErrorCorrectionLevels[] = {ErrorCorrection::L, ErrorCorrection::M,
                                                      ErrorCorrection::Q, ErrorCorrection::H};

// The level's letter, as --ec takes it and messages name it.
constexpr char LevelLetter(ErrorCorrection level) { return "LMQH"[static_cast<std::size_t>(level)]; }

#endif  // SHORTCODE_ERRORCORRECTION_H
