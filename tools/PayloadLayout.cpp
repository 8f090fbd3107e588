#include "PayloadLayout.h"

#include <algorithm>
#include <cctype>

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsDecimal(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The text between `open` (searched from `from`) and the next `close`; moves
// `from` past `close`.
std::optional<std::string> Between(const std::string& text, std::size_t& from, const std::string& open,
                                   const std::string& close) {
    if (text.compare(from, open.size(), open) != 0) return std::nullopt;
    const std::size_t start = from + open.size();
    const std::size_t end = text.find(close, start);
    if (end == std::string::npos) return std::nullopt;
    from = end + close.size();
    return text.substr(start, end - start);
}

std::optional<PayloadReading> ReadBitanswer(const std::string& payload) {
    const std::string opening = "requestInfo:";
    const std::string codeKey = ",identifyCode:";
    // The request text may itself hold ",identifyCode:"; the key is the last one.
    const std::size_t key = payload.rfind(codeKey);
    if (!StartsWith(payload, opening) || key == std::string::npos || key < opening.size()) return std::nullopt;
    PayloadReading reading{Backend::Bitanswer, payload.substr(opening.size(), key - opening.size()),
                           payload.substr(key + codeKey.size())};
    if (!IsDecimal(reading.identifyCode)) return std::nullopt;
    return reading;
}

std::optional<PayloadReading> ReadFno(const std::string& payload) {
    if (!EndsWith(payload, "\"}")) return std::nullopt;
    std::size_t at = 0;
    const auto requestCode = Between(payload, at, "{\"requestCode\": \"", "\",");
    const auto licenseCode = requestCode ? Between(payload, at, "\"licenseCode\": \"", "\",") : std::nullopt;
    const auto identifyCode = licenseCode ? Between(payload, at, "\"identifyCode\": \"", "\",") : std::nullopt;
    const auto machineId = identifyCode ? Between(payload, at, "\"machineId\": \"", "\",") : std::nullopt;
    const std::string productKey = "\"productName\": \"";
    if (!machineId || payload.compare(at, productKey.size(), productKey) != 0 ||
        payload.size() < at + productKey.size() + 2 || !IsDecimal(*identifyCode)) {
        return std::nullopt;
    }
    return PayloadReading{Backend::Fno, *requestCode + *licenseCode, *identifyCode};
}

}  // namespace

std::optional<PayloadReading> ReadPayload(const std::string& payload) {
    if (StartsWith(payload, "requestInfo:")) return ReadBitanswer(payload);
    if (StartsWith(payload, "{\"requestCode\": \"")) return ReadFno(payload);
    return std::nullopt;
}
