#include "OpenSslFnoOpening.h"

#include <zlib.h>

#include "support/OpenSslOracle.h"

namespace {

constexpr char kRequestKey[] = "?request=";
constexpr char kOpening[] = "{\"requestCode\": \"";
constexpr char kLicense[] = "\",\"licenseCode\": \"";
constexpr char kIdentify[] = "\",\"identifyCode\": \"";
constexpr char kMachine[] = "\",\"machineId\": \"";
constexpr char kProduct[] = "\",\"productName\": \"";
constexpr char kClosing[] = "\"}";

template <std::size_t N>
constexpr std::size_t Length(const char (&)[N]) {
    return N - 1;
}

// The value after `separator` at `at`, up to the next `next`; advances `at` to it.
template <std::size_t N, std::size_t M>
bool Cut(const std::string& payload, std::size_t& at, const char (&separator)[N], const char (&next)[M],
         std::string& value) {
    if (payload.compare(at, Length(separator), separator) != 0) return false;
    const std::size_t start = at + Length(separator);
    const std::size_t end = payload.find(next, start);
    if (end == std::string::npos) return false;
    value.assign(payload, start, end - start);
    at = end;
    return true;
}

}  // namespace

std::optional<OpenSslFnoFields> OpenSslOpenFnoAddress(const std::string& address) {
    const std::size_t query = address.find(kRequestKey);
    if (query == std::string::npos) return std::nullopt;
    const std::size_t data = query + Length(kRequestKey);
    if (address.size() <= data + 4) return std::nullopt;
    const std::optional<std::string> payload =
        OpenSslOpenPayload(address.substr(data, 4), address.substr(data + 4));
    if (!payload) return std::nullopt;
    return OpenSslReadFnoPayload(*payload);
}

std::optional<OpenSslFnoFields> OpenSslReadFnoPayload(const std::string& text) {
    const std::string* payload = &text;
    OpenSslFnoFields fields;
    std::size_t at = 0;
    if (!Cut(*payload, at, kOpening, kLicense, fields.requestCode) ||
        !Cut(*payload, at, kLicense, kIdentify, fields.licenseCode) ||
        !Cut(*payload, at, kIdentify, kMachine, fields.identifyCode) ||
        !Cut(*payload, at, kMachine, kProduct, fields.machineId)) {
        return std::nullopt;
    }
    const std::size_t product = at + Length(kProduct);
    if (payload->size() < product + Length(kClosing) ||
        payload->compare(payload->size() - Length(kClosing), Length(kClosing), kClosing) != 0) {
        return std::nullopt;
    }
    fields.productName.assign(*payload, product, payload->size() - Length(kClosing) - product);

    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(fields.requestCode.data()),
                      static_cast<uInt>(fields.requestCode.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(fields.licenseCode.data()),
                static_cast<uInt>(fields.licenseCode.size()));
    if (fields.identifyCode != std::to_string(crc & 0x7FFFFFFFu)) return std::nullopt;
    return fields;
}
