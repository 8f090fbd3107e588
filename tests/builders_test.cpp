/*
 * Drives the two request builders of QRCodeHelper end to end: an address is built, split into
 * base, path, seed and body, opened with its seed, and the text that comes out is compared with an
 * expected payload. Other tests pin the payload layout through QRCodeHelperInternals, with an
 * integer the test supplies, and the checksum through IdentifyCode, so a failure shows which stage
 * moved. The kKinds table is shared, and two of its rows are also used by index. One test swaps
 * the process-wide locale and restores it before checking its results.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <locale>
#include <string>

#include "shortcode/CalendarClock.h"
#include "shortcode/IdentifyCode.h"
#include "support/ExpectedRequests.h"
#include "support/QRCodeHelperInternals.h"
#include "support/RequestTestSupport.h"

using divovivazezo::request::CalendarSeconds;
using divovivazezo::request::IdentifyCode;

namespace {

// ExpectAddress compares the base of an address with this text exactly, so the macro has to name
// the same URL that the builders under test put in front of the path.
const std::string kServiceUrl = DIVOVIVAZEZO_TEST_SERVICE_URL;

// Checks that `address` is a whole request address with `path` that opens to `payload`.
void ExpectAddress(const std::string& address, const std::string& path, const std::string& payload) {
    const std::optional<AddressParts> parts = SplitAddress(address);
    // A failed ASSERT leaves this helper but not the test that called it, so a calling loop goes
    // on to its next row. It also guards the dereferences of `parts` below.
    ASSERT_TRUE(parts.has_value()) << address;
    EXPECT_EQ(parts->base, kServiceUrl);
    EXPECT_EQ(parts->path, path);
    for (const char c : parts->seed) EXPECT_TRUE(IsSeedLetter(c)) << parts->seed;
    // The payload is encrypted under the seed carried in the address itself, so the comparison
    // needs nothing from the builder but its result. An empty optional is unequal to any string,
    // so a body that does not open fails here too.
    EXPECT_EQ(OpenWithExport(parts->seed, parts->body), payload);
}

// The kind is a plain int so that rows can hold values with no named enumerator, such as -1; the
// tests cast it at the call.
struct KindRow {
    int kind;
    const char* bitanswerPath;
    const char* fnoPath;
};

// Kind 1 alone selects the return paths; 0, 2 and -1 all fall to the active ones. Keep the order
// of the first two rows: other tests take kKinds[0] as the active row and kKinds[1] as the return
// row.
const KindRow kKinds[] = {
    {0, "/Activation/linuxActive?request=", "/Activation/FnoActive?request="},
    {1, "/Activation/linuxReturn?request=", "/Activation/FnoReturn?request="},
    {2, "/Activation/linuxActive?request=", "/Activation/FnoActive?request="},
    {-1, "/Activation/linuxActive?request=", "/Activation/FnoActive?request="},
};

// Clearing bit 31 keeps the code non-negative as an int: 0xcbf43926 becomes 0x4bf43926, which is
// 1274296614. A CRC whose top bit is already clear would pass through unchanged.
TEST(IdentifyCode, IsZlibsCrc32WithBit31Cleared) {
    // Expected values from zlib.crc32, masked with 0x7fffffff.
    const struct {
        std::string text;
        int code;
    } rows[] = {
        {"", 0},
        {"a", 1756872259},               // 0xe8b7be43
        {"123456789", 1274296614},       // 0xcbf43926, the CRC-32 check value
        {"requestInfo", 1811597023},     // 0xebfac6df
        {"RC-12345LIC-XYZ", 510124675},  // 0x9e67e283
        {"The quick brown fox jumps over the lazy dog", 1095738169},
        {[] {
             // Built in a loop because the first byte is NUL, and a string made from a plain
             // literal would end there.
             std::string all;
             for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
             return all;
         }(),
         688229491},  // 0x29058c73: every byte value, NUL and 0x80..0xff included
    };
    for (const auto& row : rows) EXPECT_EQ(IdentifyCode(row.text), row.code) << row.text;
}

TEST(BitanswerRequest, EveryRequestKindGetsItsPathAndOpensToThePayload) {
    QRCodeHelper helper;
    // The comma and colon also serve as separators in the payload, and "+" and "=" have a meaning
    // in a query. All must come back unchanged after the address is opened.
    const std::string request = "AAEC,req:uest/with+odd=chars";
    for (const KindRow& row : kKinds) {
        SCOPED_TRACE(row.kind);
        ExpectAddress(helper.CreateBitanswerQRCodeData(request, static_cast<QrCodeRequestType>(row.kind)),
                      row.bitanswerPath, ExpectedBitanswerPayload(request));
    }
}

TEST(BitanswerRequest, AnEmptyRequestTextGivesAnEmptyResult) {
    QRCodeHelper helper;
    for (const KindRow& row : kKinds) {
        // The refusal belongs to the builder, not to the payload step, which lays out an empty
        // request without complaint, as the next test shows.
        EXPECT_EQ(helper.CreateBitanswerQRCodeData("", static_cast<QrCodeRequestType>(row.kind)), "")
            << row.kind;
    }
}

// Negative codes cannot come from IdentifyCode, but the formatting is tested over the whole int
// range. INT_MIN is the edge case, since its magnitude does not fit in an int. In the NUL row the
// length 30 is 12 + 3 + 14 + 1: label, request, second label and digit.
TEST(BitanswerRequest, PayloadIsTheFivePiecesWithTheIntegerInDecimal) {
    QRCodeHelper helper;
    const struct {
        std::string request;
        int code;
        std::string payload;
    } rows[] = {
        {"a,b:c", 0, "requestInfo:a,b:c,identifyCode:0"},
        {"", 42, "requestInfo:,identifyCode:42"},
        {"x", -7, "requestInfo:x,identifyCode:-7"},
        {"x", INT_MAX, "requestInfo:x,identifyCode:2147483647"},
        {"x", INT_MIN, "requestInfo:x,identifyCode:-2147483648"},
        {std::string("n\0l", 3), 1, std::string("requestInfo:n\0l,identifyCode:1", 30)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(QRCodeHelperInternals::BitanswerPayload(helper, row.request, row.code), row.payload);
    }
}

// An empty request code is refused for each kind tried, while an empty licence code is accepted
// for kind 1. The INT_MIN and INT_MAX rows check that unnamed values are treated as activations
// rather than refused.
TEST(FnoRequest, ArgumentTestsAndPathsFollowTheRequestKind) {
    QRCodeHelper helper;
    // Every kind but a return is an activation, which needs a licence code.
    const struct {
        std::string requestCode;
        std::string licenseCode;
        int kind;
        bool built;
    } rows[] = {
        {"", "LIC", 0, false},      {"", "LIC", 1, false},        {"", "LIC", 2, false},
        {"", "", -1, false},        {"RC", "", 0, false},         {"RC", "", 1, true},
        {"RC", "", 2, false},       {"RC", "", -1, false},        {"RC", "", INT_MIN, false},
        {"RC", "", INT_MAX, false}, {"RC", "LIC", 0, true},       {"RC", "LIC", 1, true},
        {"RC", "LIC", 2, true},     {"RC", "LIC", INT_MIN, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.requestCode + "/" + row.licenseCode + "/" + std::to_string(row.kind));
        const std::string address = helper.CreateFnoQRCodeData(
            row.requestCode, row.licenseCode, "MID", "Product", static_cast<QrCodeRequestType>(row.kind));
        // A refused request is the empty text, which has no parts to split, so the row ends here.
        if (!row.built) {
            EXPECT_EQ(address, "");
            continue;
        }
        const KindRow& kind = row.kind == 1 ? kKinds[1] : kKinds[0];
        ExpectAddress(address, kind.fnoPath,
                      ExpectedFnoPayload(row.requestCode, row.licenseCode, "MID", "Product"));
    }
}

TEST(FnoRequest, PayloadIsTheFixedLayoutWithValuesCopiedUnescaped) {
    QRCodeHelper helper;
    // The product name holds a quote, a backslash and a tab. They must arrive byte for byte, so
    // adding any escaping to the payload would fail this comparison.
    const std::string payload = QRCodeHelperInternals::FnoPayload(helper, "RC-12345", "LIC-XYZ", 510124675,
                                                                  "machine-01", "27\" Monitor \\ \t");
    EXPECT_EQ(payload,
              "{\"requestCode\": \"RC-12345\",\"licenseCode\": \"LIC-XYZ\",\"identifyCode\": \"510124675\","
              "\"machineId\": \"machine-01\",\"productName\": \"27\" Monitor \\ \t\"}");

    const std::string empty = QRCodeHelperInternals::FnoPayload(helper, "", "", 0, "", "");
    EXPECT_EQ(empty,
              "{\"requestCode\": \"\",\"licenseCode\": \"\",\"identifyCode\": \"0\",\"machineId\": \"\","
              "\"productName\": \"\"}");
    EXPECT_EQ(empty.size(), 90u + 1u);  // the fixed pieces and one digit

    // Four one-letter values and the 11 characters of -2147483648 make 105 bytes, so a size
    // computed in advance must count the sign as well as the ten digits.
    EXPECT_EQ(QRCodeHelperInternals::FnoPayload(helper, "r", "l", INT_MIN, "m", "p").size(), 90u + 4u + 11u);
    const std::string withNul =
        QRCodeHelperInternals::FnoPayload(helper, "r", "l", 1, std::string("m\0m", 3), "p");
    EXPECT_EQ(withNul.size(), 90u + 7u);  // r, l, 1, m NUL m, p
}

// The two codes are joined with no separator, giving RC-12345LIC-XYZ, the same text as a row of
// the IdentifyCode table. Swapping them or adding a separator would change the number. The literal
// keeps this check independent of ExpectedFnoPayload.
TEST(FnoRequest, TheIdentifyCodeCoversRequestCodeThenLicenceCode) {
    QRCodeHelper helper;
    const std::string address = helper.CreateFnoQRCodeData("RC-12345", "LIC-XYZ", "m", "p", QrCodeActive);
    const std::optional<AddressParts> parts = SplitAddress(address);
    ASSERT_TRUE(parts.has_value());
    const std::optional<std::string> payload = OpenWithExport(parts->seed, parts->body);
    ASSERT_TRUE(payload.has_value());
    EXPECT_NE(payload->find("\"identifyCode\": \"510124675\""), std::string::npos) << *payload;
}

// The envelope would carry such a request only up to the NUL, which the service
// cannot read (a UTF-16 request text is full of NUL bytes).
TEST(Builders, AnArgumentHoldingANulGivesTheEmptyText) {
    QRCodeHelper helper;
    // The explicit length keeps the bytes after the NUL; without it the string would be just "ab"
    // and the builders would accept it.
    const std::string nul("ab\0cd", 5);
    EXPECT_EQ(helper.CreateBitanswerQRCodeData(nul, QrCodeActive), "");
    EXPECT_EQ(helper.CreateBitanswerQRCodeData(std::string("R\0E\0Q\0", 6), QrCodeReturn), "");
    // A lone NUL is a string of length one, so a test for emptiness alone would let it through.
    EXPECT_EQ(helper.CreateBitanswerQRCodeData(std::string(1, '\0'), QrCodeReturn), "");
    const struct {
        const char* name;
        std::string requestCode, licenseCode, machineId, productName;
    } rows[] = {
        {"request code", nul, "l", "m", "p"},
        {"licence code", "r", nul, "m", "p"},
        {"machine id", "r", "l", nul, "p"},
        {"product name", "r", "l", "m", nul},
    };
    for (const auto& row : rows) {
        // A return can do without a licence code, yet one that holds a NUL is still refused, so
        // the NUL test applies to arguments the kind does not require.
        for (const QrCodeRequestType kind : {QrCodeActive, QrCodeReturn}) {
            EXPECT_EQ(helper.CreateFnoQRCodeData(row.requestCode, row.licenseCode, row.machineId,
                                                 row.productName, kind),
                      "")
                << row.name << " / " << kind;
        }
    }
}

// A numeric punctuation that groups every three digits with ",".
struct GroupingPunctuation : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    // The string holds group sizes as char values, so "\3" means groups of three; the digit
    // character "3" would mean groups of 51.
    std::string do_grouping() const override { return "\3"; }
};

TEST(Builders, TheClientsGlobalLocaleDoesNotChangeTheDigits) {
    // The new locale owns the facet and deletes it with its last copy, so there is no delete here.
    // Streams made from now on pick up this locale and would write 1234567 as 1,234,567.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new GroupingPunctuation));
    QRCodeHelper helper;
    const std::string bitanswer = QRCodeHelperInternals::BitanswerPayload(helper, "r", 1234567);
    const std::string fno = QRCodeHelperInternals::FnoPayload(helper, "r", "l", -1234567, "m", "p");
    // Restored before the checks, so that neither their messages nor later tests run under the
    // grouping locale.
    std::locale::global(previous);
    EXPECT_EQ(bitanswer, "requestInfo:r,identifyCode:1234567");
    EXPECT_NE(fno.find("\"identifyCode\": \"-1234567\""), std::string::npos) << fno;
}

// Equal requests give equal addresses while the clock second stays the same, so the seed must not
// depend on a counter or on earlier calls.
TEST(Builders, TwoRequestsInOneSecondAreIdentical) {
    QRCodeHelper helper;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::int64_t before = CalendarSeconds();
        const std::string first = helper.CreateBitanswerQRCodeData("same", QrCodeActive);
        const std::string second = helper.CreateBitanswerQRCodeData("same", QrCodeActive);
        const std::string fnoFirst = helper.CreateFnoQRCodeData("a", "b", "c", "d", QrCodeReturn);
        const std::string fnoSecond = helper.CreateFnoQRCodeData("a", "b", "c", "d", QrCodeReturn);
        // The second is read before and after the four calls. If it changed, the pairs may differ
        // legitimately, so the attempt is dropped and repeated, up to five times.
        if (CalendarSeconds() != before) continue;  // a second boundary fell between
        EXPECT_EQ(first, second);
        EXPECT_EQ(fnoFirst, fnoSecond);
        return;
    }
    // Reached when all five attempts crossed a second boundary; failing here keeps the test from
    // passing without having compared anything.
    FAIL() << "no attempt stayed within one second";
}

TEST(Builders, ResultsDoNotDependOnTheObject) {
    QRCodeHelper first;
    QRCodeHelper copy(first);
    // The copy gets a different logger path, so the check covers both a copied object and one
    // whose settings have changed; neither may affect the address.
    copy.SetLoggerPath("elsewhere.log");
    const std::string request = "object independence";
    ExpectAddress(copy.CreateBitanswerQRCodeData(request, QrCodeReturn), kKinds[1].bitanswerPath,
                  ExpectedBitanswerPayload(request));
}

}  // namespace
