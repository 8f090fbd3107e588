#include "support/ReaderCases.h"

#include <vector>

#include "shortcode/FnoLayout.h"
#include "shortcode/IdentifyCode.h"
#include "shortcode/RequestAddress.h"
#include "support/ExpectedRequests.h"
#include "support/UnpaddedCbc.h"

namespace readercases {

using divovivazezo::request::IdentifyCode;

const std::string kSeed = "QfTz";
const std::string kHost = "https://example.test";

std::string Seal(const std::string& payload, const std::string& seed) {
    return divovivazezo::request::SealRequestData(seed, payload);
}

std::string SealBlocks(const std::string& plain, const std::string& seed) {
    return seed +
           unpaddedcbc::BodyDecipheringTo(std::vector<unsigned char>(plain.begin(), plain.end()), seed);
}

std::string FnoPayload(const std::string& c, const std::string& l, const std::string& m,
                       const std::string& p) {
    return divovivazezo::request::WriteFnoPayload(c, l, IdentifyCode(c + l), m, p);
}

std::string Address(const char* path, const std::string& data) { return kHost + path + "?request=" + data; }

const std::string& BitanswerPayload() {
    static const std::string payload = ExpectedBitanswerPayload("REQ-1");
    return payload;
}

const std::string& FnoValuesPayload() {
    static const std::string payload = FnoPayload("RC", "LIC", "MID", "Prod");
    return payload;
}

std::vector<OpeningCase> OpeningCases() {
    const std::string bitanswerData = Seal(BitanswerPayload());
    const std::string fnoData = Seal(FnoValuesPayload());
    return {
        {"Bitanswer activation address", Address("/Activation/linuxActive", bitanswerData), DVZ_BITANSWER,
         DVZ_ACTIVATION},
        {"Bitanswer return address", Address("/Activation/linuxReturn", bitanswerData), DVZ_BITANSWER,
         DVZ_RETURN},
        {"FNO activation address", Address("/Activation/FnoActive", fnoData), DVZ_FNO, DVZ_ACTIVATION},
        {"FNO return address", Address("/Activation/FnoReturn", fnoData), DVZ_FNO, DVZ_RETURN},
        {"bare Bitanswer request data", bitanswerData, DVZ_BITANSWER, -1},
        {"bare FNO request data", fnoData, DVZ_FNO, -1},
        {"a service's request target: path and query alone", "/Activation/FnoReturn?request=" + fnoData,
         DVZ_FNO, DVZ_RETURN},
        {"a port, other query keys and a fragment",
         kHost + ":8443/Activation/FnoActive?lang=de&request=" + fnoData + "&x=1#top", DVZ_FNO,
         DVZ_ACTIVATION},
    };
}

std::vector<RefusalCase> RefusalCases() {
    const std::string fnoData = Seal(FnoValuesPayload());
    const std::string body = fnoData.substr(4);
    std::string flippedIdentify = FnoValuesPayload();
    flippedIdentify[flippedIdentify.find("\"identifyCode\": \"") + 17] ^= 1;  // still a digit
    // Bytes that DecryptionAES_Export lets through: a NUL-padded block, last byte 0.
    std::string nulPadded = BitanswerPayload();
    nulPadded.resize((nulPadded.size() / 16 + 1) * 16, '\0');
    return {
        {"no query", kHost + "/Activation/FnoActive", DVZ_E_NOT_REQUEST},
        {"no request key", kHost + "/Activation/FnoActive?req=" + fnoData, DVZ_E_NOT_REQUEST},
        {"request key twice", Address("/Activation/FnoActive", fnoData) + "&request=" + fnoData,
         DVZ_E_NOT_REQUEST},
        {"no scheme", "example.test/Activation/FnoActive?request=" + fnoData, DVZ_E_NOT_REQUEST},
        {"seed of three letters", "abc", DVZ_E_NOT_REQUEST},
        {"seed holding a digit", "Qf1z" + body, DVZ_E_NOT_REQUEST},
        {"percent-escaped padding", "QfTz" + body.substr(0, body.size() - 1) + "%3D", DVZ_E_NOT_REQUEST},
        {"standard base64 alphabet", "QfTz" + std::string(22, '+') + "==", DVZ_E_NOT_REQUEST},
        {"characters after the padding", fnoData + "AAAA", DVZ_E_NOT_REQUEST},
        {"padding left off", fnoData.substr(0, fnoData.find('=')), DVZ_E_NOT_REQUEST},
        {"body of 15 bytes", "QfTz" + std::string(20, 'A'), DVZ_E_NOT_REQUEST},
        {"unused bits set", "QfTz" + std::string(21, 'A') + "B==", DVZ_E_NOT_REQUEST},
        {"trailing line end", fnoData + "\n", DVZ_E_NOT_REQUEST},
        {"unknown path", Address("/Activation/Other", fnoData), DVZ_E_PATH},
        {"path in other case", Address("/activation/fnoactive", fnoData), DVZ_E_PATH},
        {"FNO payload under a Bitanswer path", Address("/Activation/linuxActive", fnoData), DVZ_E_PATH},
        {"Bitanswer payload under an FNO path", Address("/Activation/FnoReturn", Seal(BitanswerPayload())),
         DVZ_E_PATH},
        {"another seed", "ZZZZ" + body, DVZ_E_DOES_NOT_OPEN},
        {"NUL-padded body", SealBlocks(nulPadded), DVZ_E_DOES_NOT_OPEN},
        {"last byte 17", SealBlocks(std::string(15, 'x') + "\x11"), DVZ_E_DOES_NOT_OPEN},
        {"broken run of padding", SealBlocks(std::string(13, 'x') + "\x02\x03\x03"), DVZ_E_DOES_NOT_OPEN},
        {"neither layout", Seal("hello"), DVZ_E_LAYOUT},
        {"NUL inside the payload", Seal(std::string("requestInfo:a\0b,identifyCode:1", 31).substr(0, 31)),
         DVZ_E_LAYOUT},
        {"identifyCode not digits", Seal("requestInfo:x,identifyCode:12a"), DVZ_E_LAYOUT},
        {"FNO key missing",
         Seal("{\"requestCode\": \"r\",\"identifyCode\": \"1\",\"machineId\": \"\",\"productName\": \"\"}"),
         DVZ_E_LAYOUT},
        {"Bitanswer identifyCode off", Seal("requestInfo:REQ-1,identifyCode:1"), DVZ_E_IDENTIFY_CODE},
        {"Bitanswer identifyCode with a leading zero",
         Seal("requestInfo:a,identifyCode:0" + std::to_string(IdentifyCode("a"))), DVZ_E_IDENTIFY_CODE},
        {"FNO identifyCode off", Seal(flippedIdentify), DVZ_E_IDENTIFY_CODE},
        {"FNO machine id holding a separator", Seal(FnoPayload("RC", "LIC", "m\",\"productName\": \"x", "p")),
         DVZ_E_AMBIGUOUS},
        {"empty request text", Seal(ExpectedBitanswerPayload("")), DVZ_E_EMPTY},
        {"empty request code", Address("/Activation/FnoReturn", Seal(FnoPayload("", "L", "m", "p"))),
         DVZ_E_EMPTY},
        {"activation without licence", Address("/Activation/FnoActive", Seal(FnoPayload("R", "", "m", "p"))),
         DVZ_E_EMPTY},
    };
}

std::vector<AmbiguityCase> AmbiguityCases() {
    const std::string product = "\",\"productName\": \"";
    const std::string license = "\",\"licenseCode\": \"";
    // A licence code that opens with a second licence code whose identifyCode fits too.
    const std::string forgedStart = "L1";
    const std::string forged = forgedStart + "\",\"identifyCode\": \"" +
                               std::to_string(IdentifyCode("RC" + forgedStart)) + "\",\"machineId\": \"" +
                               "fake";
    return {
        {"plain values", "RC", "LIC", "MID", "Prod", DVZ_OK},
        {"each value ending in \",", "R\",", "L\",", "m\",", "p\",", DVZ_OK},
        {"quotes and braces", "\"", "\"\"", "\"}", "p\"}", DVZ_OK},
        {"a licence separator inside the request code: the identifyCode settles it", "a" + license + "b", "c",
         "m", "p", DVZ_OK},
        {"an identify separator inside the licence code with digits that do not fit", "RC",
         "L\",\"identifyCode\": \"1\",\"machineId\": \"x", "m", "p", DVZ_OK},
        {"an identify separator inside the machine id", "RC", "L",
         "m\",\"identifyCode\": \"7\",\"machineId\": \"n", "p", DVZ_OK},
        {"a product separator without its blank", "RC", "L", "m\",\"productName\":\"", "p", DVZ_OK},
        {"the product separator inside the machine id", "RC", "L", "m" + product + "x", "p", DVZ_E_AMBIGUOUS},
        {"the product separator inside the product name", "RC", "L", "m", "p" + product + "x",
         DVZ_E_AMBIGUOUS},
        {"a machine id ending in the separator less its quote", "RC", "L", "m" + product.substr(0, 17), "p",
         DVZ_E_AMBIGUOUS},
        {"a product name starting with the separator less its quote", "RC", "L", "m", product.substr(1) + "p",
         DVZ_E_AMBIGUOUS},
        {"a licence code starting with a licence separator: one request text, two cuts", "RC", license + "x",
         "m", "p", DVZ_E_AMBIGUOUS},
        {"a forged second identifyCode that fits", "RC", forged, "m", "p", DVZ_E_AMBIGUOUS},
    };
}

}  // namespace readercases
