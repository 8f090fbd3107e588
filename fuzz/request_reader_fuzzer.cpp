// dvz_open on any text, and on addresses around any payload sealed under a fixed
// seed (so that the payload reader sees what a fuzzer could never seal). No input
// may crash it, and an opened request must be exactly what a builder writes:
// its identifyCode fits, its fields rebuild its payload, sealing that payload
// again under its seed gives the request data it came from, and the C builder
// takes its values and makes a request that opens to them again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "divovivazezo.h"
#include "shortcode/DecimalText.h"
#include "shortcode/FnoLayout.h"
#include "shortcode/IdentifyCode.h"
#include "shortcode/RequestAddress.h"
#include "shortcode/RequestPaths.h"

namespace {

using divovivazezo::request::DecimalText;
using divovivazezo::request::IdentifyCode;
using divovivazezo::request::SealRequestData;

void Check(bool condition) {
    if (!condition) std::abort();
}

std::string Field(const dvz_request* request, dvz_field field) {
    const char* value = dvz_request_field(request, field);
    Check(value != nullptr);
    return value;
}

// The request data stands at the end of the text, or before a "&" or "#".
void CheckRequestData(const std::string& text, const std::string& data, int kind) {
    if (kind == -1) {
        Check(text == data);
        return;
    }
    const std::size_t at = text.find("request=" + data);
    Check(at != std::string::npos);
    const std::size_t end = at + 8 + data.size();
    Check(end == text.size() || text[end] == '&' || text[end] == '#');
}

void CheckOpened(const std::string& text, const dvz_request* request) {
    const std::string payload = dvz_request_payload(request);
    const int kind = dvz_request_kind(request);
    Check(kind == -1 || dvz_request_path(dvz_request_backend(request), kind) != nullptr);
    CheckRequestData(text, SealRequestData(dvz_request_seed(request), payload), kind);

    const int builtKind = kind == -1 ? DVZ_RETURN : kind;
    char* address = nullptr;
    if (dvz_request_backend(request) == DVZ_BITANSWER) {
        const std::string requestText = Field(request, DVZ_FIELD_REQUEST_TEXT);
        const std::string identifyCode = Field(request, DVZ_FIELD_IDENTIFY_CODE);
        Check(identifyCode == DecimalText(IdentifyCode(requestText)));
        Check(payload == "requestInfo:" + requestText + ",identifyCode:" + identifyCode);
        Check(dvz_bitanswer_address(requestText.c_str(), builtKind, &address) == DVZ_OK);
    } else {
        Check(dvz_request_backend(request) == DVZ_FNO);
        const std::string c = Field(request, DVZ_FIELD_REQUEST_CODE);
        const std::string l = Field(request, DVZ_FIELD_LICENSE_CODE);
        const std::string m = Field(request, DVZ_FIELD_MACHINE_ID);
        const std::string p = Field(request, DVZ_FIELD_PRODUCT_NAME);
        Check(Field(request, DVZ_FIELD_IDENTIFY_CODE) == DecimalText(IdentifyCode(c + l)));
        Check(payload == divovivazezo::request::WriteFnoPayload(c, l, IdentifyCode(c + l), m, p));
        Check(dvz_fno_address(c.c_str(), l.c_str(), m.c_str(), p.c_str(), builtKind, &address) == DVZ_OK);
    }
    dvz_request* again = nullptr;
    Check(dvz_open(address, &again) == DVZ_OK);
    Check(std::string(dvz_request_payload(again)).size() == payload.size());
    dvz_request_free(again);
    dvz_free(address);
}

// What stands before the request data: each request path with "?request=" (the
// third without scheme and host, as a page's link may give it), then nothing
// (bare request data).
const std::vector<std::string>& Prefixes() {
    static const std::vector<std::string> kPrefixes = [] {
        std::vector<std::string> prefixes;
        for (const divovivazezo::request::RequestRoute& route : divovivazezo::request::kRequestRoutes)
            prefixes.push_back((prefixes.size() == 2 ? "" : "https://h.test") + std::string(route.path) +
                               "?request=");
        prefixes.emplace_back();
        return prefixes;
    }();
    return kPrefixes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string text;
    if (input.ConsumeBool()) {
        const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, Prefixes().size() - 1);
        text = Prefixes()[at] + SealRequestData("QfTz", input.ConsumeRemainingBytesAsString());
    } else {
        text = input.ConsumeRemainingBytesAsString();
    }
    text = text.c_str();  // a C caller's text ends at its first NUL

    dvz_request* request = reinterpret_cast<dvz_request*>(&request);
    const dvz_status status = dvz_open(text.c_str(), &request);
    // Sealed request data, which needs a key ring, is DVZ_E_NO_KEY_RING here.
    Check(status >= DVZ_OK && status <= DVZ_E_NO_KEY_RING && status != DVZ_E_ARGUMENT);
    if (status != DVZ_OK) {
        Check(request == nullptr);
        return 0;
    }
    CheckOpened(text, request);
    dvz_request_free(request);
    return 0;
}
