// The fixed text of the Bitanswer payload, shared by its writer and its reader:
//   requestInfo:TEXT,identifyCode:N
// It is not JSON: TEXT is copied as it stands, "," and ":" included.
#ifndef DIVOVIVAZEZO_SHORTCODE_BITANSWERLAYOUT_H
#define DIVOVIVAZEZO_SHORTCODE_BITANSWERLAYOUT_H

#include <string>
#include <string_view>

namespace divovivazezo::request {

inline constexpr char kBitanswerOpening[] = "requestInfo:";
inline constexpr char kBitanswerIdentifyKey[] = ",identifyCode:";

// The request text as it stands and the integer in decimal.
std::string WriteBitanswerPayload(std::string_view requestText, int identifyCode);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_BITANSWERLAYOUT_H
