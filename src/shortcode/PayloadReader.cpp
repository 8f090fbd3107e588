#include "shortcode/PayloadReader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shortcode/BitanswerLayout.h"
#include "shortcode/DecimalText.h"
#include "shortcode/FnoLayout.h"
#include "shortcode/IdentifyCode.h"

namespace divovivazezo::request {

namespace {

template <std::size_t N>
constexpr std::size_t Length(const char (&)[N]) {
    return N - 1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <std::size_t N>
bool At(const std::string& text, std::size_t at, const char (&piece)[N]) {
    return at <= text.size() && text.size() - at >= N - 1 && text.compare(at, N - 1, piece) == 0;
}

void Set(PayloadFields& fields, Field field, std::string value) {
    fields[static_cast<std::size_t>(field)] = std::move(value);
}

PayloadReading Refused(dvz_status status) {
    PayloadReading reading;
    reading.status = status;
    return reading;
}

PayloadReading ReadBitanswer(const std::string& payload) {
    const std::size_t key = payload.rfind(kBitanswerIdentifyKey);
    if (key == std::string::npos || key < Length(kBitanswerOpening)) return Refused(DVZ_E_LAYOUT);
    const std::size_t digits = key + Length(kBitanswerIdentifyKey);
    if (digits == payload.size() || !std::all_of(payload.begin() + digits, payload.end(), IsDigit)) {
        return Refused(DVZ_E_LAYOUT);
    }
    std::string requestText = payload.substr(Length(kBitanswerOpening), key - Length(kBitanswerOpening));
    std::string identifyCode = payload.substr(digits);
    if (identifyCode != DecimalText(IdentifyCode(requestText))) return Refused(DVZ_E_IDENTIFY_CODE);
    PayloadReading reading;
    Set(reading.fields, Field::RequestText, std::move(requestText));
    Set(reading.fields, Field::IdentifyCode, std::move(identifyCode));
    return reading;
}

// Where an FNO payload can be cut. Positions are those of a separator's first
// character (the closing quote of the value before it).
struct FnoCuts {
    std::vector<std::size_t> license;  // ends of a request code
    struct Identify {
        std::size_t at;       // end of a licence code
        std::size_t digits;   // start of the identifyCode digits
        std::size_t machine;  // end of the digits, where the machine separator starts
    };
    std::vector<Identify> identify;
    std::vector<std::size_t> product;  // ends of a machine id, ascending
};

FnoCuts FindFnoCuts(const std::string& payload) {
    FnoCuts cuts;
    const std::size_t valuesEnd = payload.size() - Length(kFnoClosing);
    for (std::size_t at = payload.find('"', Length(kFnoOpening)); at < valuesEnd;
         at = payload.find('"', at + 1)) {
        if (At(payload, at, kFnoLicenseSeparator)) cuts.license.push_back(at);
        if (At(payload, at, kFnoIdentifySeparator)) {
            const std::size_t digits = at + Length(kFnoIdentifySeparator);
            std::size_t end = digits;
            while (end < payload.size() && IsDigit(payload[end])) ++end;
            if (end > digits && At(payload, end, kFnoMachineSeparator))
                cuts.identify.push_back({at, digits, end});
        }
        if (At(payload, at, kFnoProductSeparator) && at + Length(kFnoProductSeparator) <= valuesEnd) {
            cuts.product.push_back(at);
        }
    }
    return cuts;
}

// The identifyCode that the digits of an identify cut spell, or nothing when no
// identifyCode is written so (a leading zero, or above 2^31 - 1).
std::optional<std::uint32_t> WrittenCode(const std::string& payload, const FnoCuts::Identify& identify) {
    const std::size_t count = identify.machine - identify.digits;
    if (count > 10 || (count > 1 && payload[identify.digits] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = identify.digits; i < identify.machine; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(payload[i] - '0');
    }
    if (value > 0x7FFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// The CRC-32 of the payload from the end of its opening to each of some positions.
class PrefixCrcs {
public:
    PrefixCrcs(const std::string& payload, std::vector<std::size_t> positions)
        : positions_(std::move(positions)) {
        std::sort(positions_.begin(), positions_.end());
        positions_.erase(std::unique(positions_.begin(), positions_.end()), positions_.end());
        crcs_.reserve(positions_.size());
        IdentifyCodeSum sum;
        std::size_t summedTo = Length(kFnoOpening);
        for (const std::size_t position : positions_) {
            sum.Add(payload.data() + summedTo, position - summedTo);
            summedTo = position;
            crcs_.push_back(sum.Crc32());
        }
    }

    std::uint32_t At(std::size_t position) const {
        return crcs_[static_cast<std::size_t>(
            std::lower_bound(positions_.begin(), positions_.end(), position) - positions_.begin())];
    }

private:
    std::vector<std::size_t> positions_;
    std::vector<std::uint32_t> crcs_;
};

// Calls `visit(licenseCut, identifyCut, productCut)` for each fitting reading
// until it returns false.
//
// With Q(p) the CRC-32 of the payload from the end of its opening to p, a licence
// cut at a and an identify cut at b give the request text C L, whose CRC-32 is
//   Q(b) ^ Crc32Shift(Q(a) ^ Q(a + 18), b - a - 18),
// 18 being the licence separator's length. The reading fits when that is the written
// code N with bit 31 clear or set. Shifting both sides by (size - b) bytes, which
// keeps them equal or unequal, leaves a key of a alone on one side and a key of b
// alone on the other, so that the fitting pairs are found by looking keys up
// instead of by summing the text of every pair: the work grows with the payload's
// length, not with its square, however many separators the values hold.
template <typename Visit>
void VisitFittingFnoReadings(const std::string& payload, const FnoCuts& cuts, Visit visit) {
    constexpr std::size_t kLicenseSeparator = Length(kFnoLicenseSeparator);
    std::vector<std::size_t> positions;
    for (const std::size_t license : cuts.license) {
        positions.push_back(license);
        positions.push_back(license + kLicenseSeparator);
    }
    for (const FnoCuts::Identify& identify : cuts.identify) positions.push_back(identify.at);
    const PrefixCrcs prefix(payload, std::move(positions));
    const std::size_t size = payload.size();

    std::unordered_map<std::uint32_t, std::vector<std::size_t>> licensesByKey;
    std::size_t nextLicense = 0;
    for (const FnoCuts::Identify& identify : cuts.identify) {
        for (; nextLicense < cuts.license.size() &&
               cuts.license[nextLicense] + kLicenseSeparator <= identify.at;
             ++nextLicense) {
            const std::size_t license = cuts.license[nextLicense];
            const std::uint32_t key = Crc32Shift(prefix.At(license) ^ prefix.At(license + kLicenseSeparator),
                                                 size - license - kLicenseSeparator);
            licensesByKey[key].push_back(license);
        }
        const auto firstProduct = std::lower_bound(cuts.product.begin(), cuts.product.end(),
                                                   identify.machine + Length(kFnoMachineSeparator));
        const std::optional<std::uint32_t> code = WrittenCode(payload, identify);
        if (firstProduct == cuts.product.end() || !code) continue;
        for (const std::uint32_t bit31 : {0u, 0x80000000u}) {
            const auto found =
                licensesByKey.find(Crc32Shift(prefix.At(identify.at) ^ *code ^ bit31, size - identify.at));
            if (found == licensesByKey.end()) continue;
            for (const std::size_t license : found->second) {
                for (auto product = firstProduct; product != cuts.product.end(); ++product) {
                    if (!visit(license, identify, *product)) return;
                }
            }
        }
    }
}

bool HasFnoReading(const FnoCuts& cuts) {
    if (cuts.license.empty() || cuts.product.empty()) return false;
    const std::size_t firstLicense = cuts.license.front();
    for (const FnoCuts::Identify& identify : cuts.identify) {
        if (identify.at >= firstLicense + Length(kFnoLicenseSeparator) &&
            cuts.product.back() >= identify.machine + Length(kFnoMachineSeparator)) {
            return true;
        }
    }
    return false;
}

bool IsFnoFrame(const std::string& payload) {
    return payload.size() >= Length(kFnoOpening) + Length(kFnoClosing) && At(payload, 0, kFnoOpening) &&
           At(payload, payload.size() - Length(kFnoClosing), kFnoClosing);
}

PayloadReading ReadFno(const std::string& payload) {
    if (!IsFnoFrame(payload)) return Refused(DVZ_E_LAYOUT);
    const FnoCuts cuts = FindFnoCuts(payload);
    if (!HasFnoReading(cuts)) return Refused(DVZ_E_LAYOUT);

    std::size_t fitting = 0;
    std::size_t license = 0;
    FnoCuts::Identify identify{};
    std::size_t product = 0;
    VisitFittingFnoReadings(payload, cuts, [&](std::size_t l, const FnoCuts::Identify& i, std::size_t p) {
        license = l;
        identify = i;
        product = p;
        return ++fitting < 2;
    });
    if (fitting == 0) return Refused(DVZ_E_IDENTIFY_CODE);
    if (fitting > 1) return Refused(DVZ_E_AMBIGUOUS);

    const auto between = [&payload](std::size_t from, std::size_t to) {
        return payload.substr(from, to - from);
    };
    const std::size_t licenseStart = license + Length(kFnoLicenseSeparator);
    const std::size_t machineStart = identify.machine + Length(kFnoMachineSeparator);
    const std::size_t productStart = product + Length(kFnoProductSeparator);
    PayloadReading reading;
    Set(reading.fields, Field::RequestCode, between(Length(kFnoOpening), license));
    Set(reading.fields, Field::LicenseCode, between(licenseStart, identify.at));
    Set(reading.fields, Field::IdentifyCode, between(identify.digits, identify.machine));
    Set(reading.fields, Field::MachineId, between(machineStart, product));
    Set(reading.fields, Field::ProductName, between(productStart, payload.size() - Length(kFnoClosing)));
    return reading;
}

}  // namespace

std::optional<Backend> PayloadBackend(const std::string& payload) {
    if (At(payload, 0, kBitanswerOpening)) return Backend::Bitanswer;
    if (At(payload, 0, kFnoOpening)) return Backend::Fno;
    return std::nullopt;
}

PayloadReading ReadPayload(const std::string& payload) {
    if (payload.find('\0') != std::string::npos) return Refused(DVZ_E_LAYOUT);
    const std::optional<Backend> backend = PayloadBackend(payload);
    if (!backend) return Refused(DVZ_E_LAYOUT);
    return *backend == Backend::Fno ? ReadFno(payload) : ReadBitanswer(payload);
}

std::size_t CountFittingFnoReadings(const std::string& payload, std::size_t limit) {
    if (limit == 0 || !IsFnoFrame(payload)) return 0;
    std::size_t fitting = 0;
    VisitFittingFnoReadings(
        payload, FindFnoCuts(payload),
        [&](std::size_t, const FnoCuts::Identify&, std::size_t) { return ++fitting < limit; });
    return fitting;
}

}  // namespace divovivazezo::request
