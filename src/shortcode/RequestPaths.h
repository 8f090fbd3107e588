// The service paths of the four kinds of request. The builders write one of them
// in front of "?request=" and the request data; the reader knows a request address
// by them.
#ifndef DIVOVIVAZEZO_SHORTCODE_REQUESTPATHS_H
#define DIVOVIVAZEZO_SHORTCODE_REQUESTPATHS_H

namespace divovivazezo::request {

inline constexpr char kBitanswerActivePath[] = "/Activation/linuxActive";
inline constexpr char kBitanswerReturnPath[] = "/Activation/linuxReturn";
inline constexpr char kFnoActivePath[] = "/Activation/FnoActive";
inline constexpr char kFnoReturnPath[] = "/Activation/FnoReturn";

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_REQUESTPATHS_H
