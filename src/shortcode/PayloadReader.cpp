#include "shortcode/PayloadReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "shortcode/BitanswerLayout.h"
#include "shortcode/DecimalText.h"
#include "shortcode/FnoLayout.h"
#include "shortcode/IdentifyCode.h"
#include "shortcode/InlineVector.h"

namespace divovivazezo::request {

namespace {

template <std::size_t N>
constexpr std::size_t Length(const char (&)[N]) {
    return N - 1;
}

constexpr std::size_t kLicenseSeparator = Length(kFnoLicenseSeparator);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <std::size_t N>
bool At(std::string_view text, std::size_t at, const char (&piece)[N]) {
    return at <= text.size() && text.size() - at >= N - 1 && std::memcmp(text.data() + at, piece, N - 1) == 0;
}

std::uint32_t Crc32Of(std::uint32_t crc, std::string_view text, std::size_t from, std::size_t to) {
    return crypto::Crc32(crc, reinterpret_cast<const unsigned char*>(text.data()) + from, to - from);
}

void Set(FieldViews& fields, Field field, std::string_view value) {
    fields[static_cast<std::size_t>(field)] = value;
}

PayloadReading Refused(dvz_status status) {
    PayloadReading reading;
    reading.status = status;
    return reading;
}

PayloadReading ReadBitanswer(std::string_view payload) {
    const std::size_t key = payload.rfind(kBitanswerIdentifyKey);
    if (key == std::string_view::npos || key < Length(kBitanswerOpening)) return Refused(DVZ_E_LAYOUT);
    const std::size_t digits = key + Length(kBitanswerIdentifyKey);
    if (digits == payload.size() || !std::all_of(payload.begin() + digits, payload.end(), IsDigit)) {
        return Refused(DVZ_E_LAYOUT);
    }
    const std::string_view requestText =
        payload.substr(Length(kBitanswerOpening), key - Length(kBitanswerOpening));
    const std::string_view identifyCode = payload.substr(digits);
    IdentifyCodeSum sum;
    sum.Add(requestText.data(), requestText.size());
    if (identifyCode != DecimalText(sum.Value())) return Refused(DVZ_E_IDENTIFY_CODE);
    PayloadReading reading;
    Set(reading.fields, Field::RequestText, requestText);
    Set(reading.fields, Field::IdentifyCode, identifyCode);
    return reading;
}

// Where an FNO payload can be cut, in ascending order. Positions are those of a
// separator's first character (the closing quote of the value before it).
struct IdentifyCut {
    std::size_t at;       // end of a licence code
    std::size_t digits;   // start of the identifyCode digits
    std::size_t machine;  // end of the digits, where the machine separator starts
};

// Few enough for the stack, enough for values that hold no separator.
constexpr std::size_t kInlineCuts = 8;

struct FnoCuts {
    InlineVector<std::size_t, kInlineCuts> license;  // ends of a request code
    InlineVector<IdentifyCut, kInlineCuts> identify;
    InlineVector<std::size_t, kInlineCuts> product;  // ends of a machine id
};

void FindFnoCuts(std::string_view payload, FnoCuts& cuts) {
    const std::size_t valuesEnd = payload.size() - Length(kFnoClosing);
    for (std::size_t at = payload.find('"', Length(kFnoOpening)); at < valuesEnd;
         at = payload.find('"', at + 1)) {
        // Every separator starts "\",\"" and is told apart by its key's first letter.
        if (payload.size() - at < 4 || payload[at + 1] != ',' || payload[at + 2] != '"') continue;
        switch (payload[at + 3]) {
            case 'l':
                if (At(payload, at, kFnoLicenseSeparator)) cuts.license.push_back(at);
                break;
            case 'i':
                if (At(payload, at, kFnoIdentifySeparator)) {
                    const std::size_t digits = at + Length(kFnoIdentifySeparator);
                    std::size_t end = digits;
                    while (end < payload.size() && IsDigit(payload[end])) ++end;
                    if (end > digits && At(payload, end, kFnoMachineSeparator))
                        cuts.identify.push_back({at, digits, end});
                }
                break;
            case 'p':
                if (At(payload, at, kFnoProductSeparator) && at + Length(kFnoProductSeparator) <= valuesEnd) {
                    cuts.product.push_back(at);
                }
                break;
            default:
                break;
        }
    }
}

// The identifyCode that the digits of an identify cut spell, or nothing when no
// identifyCode is written so (a leading zero, or above 2^31 - 1).
std::optional<std::uint32_t> WrittenCode(std::string_view payload, const IdentifyCut& identify) {
    const std::size_t count = identify.machine - identify.digits;
    if (count > 10 || (count > 1 && payload[identify.digits] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = identify.digits; i < identify.machine; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(payload[i] - '0');
    }
    if (value > 0x7FFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// The product cuts after an identify cut's machine separator.
const std::size_t* FirstProduct(const FnoCuts& cuts, const IdentifyCut& identify) {
    return std::lower_bound(cuts.product.begin(), cuts.product.end(),
                            identify.machine + Length(kFnoMachineSeparator));
}

// Calls `visit(licenseCut, identifyCut, productCut)` for each fitting reading
// until it returns false; false when it did.
template <typename Visit>
bool VisitProducts(const FnoCuts& cuts, std::size_t license, const IdentifyCut& identify,
                   const std::size_t* firstProduct, Visit& visit) {
    for (const std::size_t* product = firstProduct; product != cuts.product.end(); ++product) {
        if (!visit(license, identify, *product)) return false;
    }
    return true;
}

// One licence cut (values without the licence separator): each identify cut's
// request text extends the one before it, so one running CRC-32 reads them all.
template <typename Visit>
void VisitWithOneLicense(std::string_view payload, const FnoCuts& cuts, Visit& visit) {
    const std::size_t license = cuts.license.front();
    std::uint32_t crc = Crc32Of(0, payload, Length(kFnoOpening), license);
    std::size_t summedTo = license + kLicenseSeparator;
    for (const IdentifyCut& identify : cuts.identify) {
        if (identify.at < summedTo) continue;
        crc = Crc32Of(crc, payload, summedTo, identify.at);
        summedTo = identify.at;
        const std::size_t* firstProduct = FirstProduct(cuts, identify);
        const std::optional<std::uint32_t> code = WrittenCode(payload, identify);
        if (firstProduct == cuts.product.end() || !code || (crc & 0x7FFFFFFFu) != *code) continue;
        if (!VisitProducts(cuts, license, identify, firstProduct, visit)) return;
    }
}

// Several licence cuts. With Q(p) the CRC-32 of the payload from the end of its
// opening to p, a licence cut at a and an identify cut at b give the request text
// C L, whose CRC-32 is
//   Q(b) ^ Crc32Shift(Q(a) ^ Q(a + 18), b - a - 18),
// 18 being the licence separator's length. The reading fits when that is the written
// code N with bit 31 clear or set. Shifting both sides by (size - b) bytes, which
// keeps them equal or unequal, leaves a key of a alone on one side and a key of b
// alone on the other, so that the fitting pairs are found by looking keys up in the
// sorted keys of the licence cuts instead of by summing the text of every pair: the
// work grows with the payload's length (times the logarithm of the number of
// licence cuts), not with its square, however many separators the values hold or
// whatever their keys are.
template <typename Visit>
void VisitWithSeveralLicenses(std::string_view payload, const FnoCuts& cuts, Visit& visit) {
    struct Keyed {
        std::uint32_t key;
        std::size_t at;
        bool operator<(const Keyed& other) const {
            return key != other.key ? key < other.key : at < other.at;
        }
    };
    const std::size_t size = payload.size();
    // Q at every cut: the licence and identify cuts are each ascending, so one
    // running CRC-32 serves both lists.
    IdentifyCodeSum prefix;
    std::size_t summedTo = Length(kFnoOpening);
    const auto prefixAt = [&](std::size_t at) {
        prefix.Add(payload.data() + summedTo, at - summedTo);
        summedTo = at;
        return prefix.Crc32();
    };
    InlineVector<Keyed, kInlineCuts> licenses;
    InlineVector<std::uint32_t, kInlineCuts> identifyPrefixes;
    const std::size_t* license = cuts.license.begin();
    for (const IdentifyCut& identify : cuts.identify) {
        for (; license != cuts.license.end() && *license < identify.at; ++license) {
            const std::uint32_t atCut = prefixAt(*license);
            const std::uint32_t afterSeparator = crypto::Crc32(
                atCut, reinterpret_cast<const unsigned char*>(kFnoLicenseSeparator), kLicenseSeparator);
            licenses.push_back(
                {Crc32Shift(atCut ^ afterSeparator, size - *license - kLicenseSeparator), *license});
        }
        identifyPrefixes.push_back(prefixAt(identify.at));
    }
    std::sort(licenses.begin(), licenses.end());

    for (std::size_t i = 0; i < cuts.identify.size(); ++i) {
        const IdentifyCut& identify = cuts.identify[i];
        const std::size_t* firstProduct = FirstProduct(cuts, identify);
        const std::optional<std::uint32_t> code = WrittenCode(payload, identify);
        if (firstProduct == cuts.product.end() || !code) continue;
        for (const std::uint32_t bit31 : {0u, 0x80000000u}) {
            const std::uint32_t key = Crc32Shift(identifyPrefixes[i] ^ *code ^ bit31, size - identify.at);
            // Of the licence cuts with this key, in ascending order, those whose
            // separator ends before the identify cut.
            for (const Keyed* found = std::lower_bound(licenses.begin(), licenses.end(), Keyed{key, 0});
                 found != licenses.end() && found->key == key && found->at + kLicenseSeparator <= identify.at;
                 ++found) {
                if (!VisitProducts(cuts, found->at, identify, firstProduct, visit)) return;
            }
        }
    }
}

// Calls `visit(licenseCut, identifyCut, productCut)` for each fitting reading
// until it returns false.
template <typename Visit>
void VisitFittingFnoReadings(std::string_view payload, const FnoCuts& cuts, Visit visit) {
    if (cuts.license.empty()) return;
    if (cuts.license.size() == 1) {
        VisitWithOneLicense(payload, cuts, visit);
    } else {
        VisitWithSeveralLicenses(payload, cuts, visit);
    }
}

bool HasFnoReading(const FnoCuts& cuts) {
    if (cuts.license.empty() || cuts.product.empty()) return false;
    const std::size_t firstLicense = cuts.license.front();
    for (const IdentifyCut& identify : cuts.identify) {
        if (identify.at >= firstLicense + kLicenseSeparator &&
            cuts.product.back() >= identify.machine + Length(kFnoMachineSeparator)) {
            return true;
        }
    }
    return false;
}

bool IsFnoFrame(std::string_view payload) {
    return payload.size() >= Length(kFnoOpening) + Length(kFnoClosing) && At(payload, 0, kFnoOpening) &&
           At(payload, payload.size() - Length(kFnoClosing), kFnoClosing);
}

PayloadReading ReadFno(std::string_view payload) {
    if (!IsFnoFrame(payload)) return Refused(DVZ_E_LAYOUT);
    FnoCuts cuts;
    FindFnoCuts(payload, cuts);
    if (!HasFnoReading(cuts)) return Refused(DVZ_E_LAYOUT);

    std::size_t fitting = 0;
    std::size_t license = 0;
    IdentifyCut identify{};
    std::size_t product = 0;
    VisitFittingFnoReadings(payload, cuts, [&](std::size_t l, const IdentifyCut& i, std::size_t p) {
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
    const std::size_t licenseStart = license + kLicenseSeparator;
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

std::optional<Backend> PayloadBackend(std::string_view payload) {
    if (At(payload, 0, kBitanswerOpening)) return Backend::Bitanswer;
    if (At(payload, 0, kFnoOpening)) return Backend::Fno;
    return std::nullopt;
}

PayloadReading ReadPayload(std::string_view payload) {
    if (payload.find('\0') != std::string_view::npos) return Refused(DVZ_E_LAYOUT);
    const std::optional<Backend> backend = PayloadBackend(payload);
    if (!backend) return Refused(DVZ_E_LAYOUT);
    return *backend == Backend::Fno ? ReadFno(payload) : ReadBitanswer(payload);
}

std::size_t CountFittingFnoReadings(std::string_view payload, std::size_t limit) {
    if (limit == 0 || !IsFnoFrame(payload)) return 0;
    FnoCuts cuts;
    FindFnoCuts(payload, cuts);
    std::size_t fitting = 0;
    VisitFittingFnoReadings(payload, cuts,
                            [&](std::size_t, const IdentifyCut&, std::size_t) { return ++fitting < limit; });
    return fitting;
}

}  // namespace divovivazezo::request
