// The fixed text of the FNO payload, shared by its writer and its reader:
//   {"requestCode": "C","licenseCode": "L","identifyCode": "N","machineId": "M","productName": "P"}
// Each key after the first is written with the closing quote and comma of the
// value before it: that whole separator is what a reader looks for.
#ifndef DIVOVIVAZEZO_SHORTCODE_FNOLAYOUT_H
#define DIVOVIVAZEZO_SHORTCODE_FNOLAYOUT_H

#include <string>
#include <string_view>

namespace divovivazezo::request {

inline constexpr char kFnoOpening[] = "{\"requestCode\": \"";
inline constexpr char kFnoLicenseSeparator[] = "\",\"licenseCode\": \"";
inline constexpr char kFnoIdentifySeparator[] = "\",\"identifyCode\": \"";
inline constexpr char kFnoMachineSeparator[] = "\",\"machineId\": \"";
inline constexpr char kFnoProductSeparator[] = "\",\"productName\": \"";
inline constexpr char kFnoClosing[] = "\"}";

// The values as they stand, without escaping, and the integer in decimal.
std::string WriteFnoPayload(std::string_view requestCode, std::string_view licenseCode, int identifyCode,
                            std::string_view machineId, std::string_view productName);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_FNOLAYOUT_H
