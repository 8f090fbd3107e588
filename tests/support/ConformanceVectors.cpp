#include "support/ConformanceVectors.h"

#include <cstdio>

#include "shortcode/IdentifyCode.h"
#include "support/ExpectedRequests.h"
#include "support/ReaderCases.h"

namespace {

using divovivazezo::request::IdentifyCode;

const char* BackendName(int backend) { return backend == DVZ_FNO ? "fno" : "bitanswer"; }

const char* KindName(int kind) {
    if (kind == DVZ_ACTIVATION) return "activation";
    return kind == DVZ_RETURN ? "return" : nullptr;
}

ConformanceVector Refused(std::string name, std::string text, dvz_status status) {
    ConformanceVector vector;
    vector.name = std::move(name);
    vector.text = std::move(text);
    vector.status = status;
    return vector;
}

ConformanceVector Bitanswer(std::string name, std::string text, int kind, const std::string& requestText) {
    ConformanceVector vector = Refused(std::move(name), std::move(text), DVZ_OK);
    vector.backend = BackendName(DVZ_BITANSWER);
    vector.kind = KindName(kind);
    vector.seed = readercases::kSeed;
    vector.payload = ExpectedBitanswerPayload(requestText);
    vector.fields = {{"requestInfo", requestText},
                     {"identifyCode", std::to_string(IdentifyCode(requestText))}};
    return vector;
}

ConformanceVector Fno(std::string name, std::string text, int kind, const std::string& c,
                      const std::string& l, const std::string& m, const std::string& p) {
    ConformanceVector vector = Refused(std::move(name), std::move(text), DVZ_OK);
    vector.backend = BackendName(DVZ_FNO);
    vector.kind = KindName(kind);
    vector.seed = readercases::kSeed;
    vector.payload = readercases::FnoPayload(c, l, m, p);
    vector.fields = {{"requestCode", c},
                     {"licenseCode", l},
                     {"identifyCode", std::to_string(IdentifyCode(c + l))},
                     {"machineId", m},
                     {"productName", p}};
    return vector;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte > 0x7E) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::vector<ConformanceVector> ConformanceVectors() {
    std::vector<ConformanceVector> vectors;
    for (const readercases::OpeningCase& opening : readercases::OpeningCases()) {
        const std::string name = std::string("opens: ") + opening.name;
        if (opening.backend == DVZ_BITANSWER) {
            vectors.push_back(Bitanswer(name, opening.text, opening.kind, "REQ-1"));
        } else {
            vectors.push_back(Fno(name, opening.text, opening.kind, "RC", "LIC", "MID", "Prod"));
        }
    }
    vectors.push_back(Fno("opens: bare FNO data without a licence code (it may be a return)",
                          readercases::Seal(readercases::FnoPayload("R", "", "m", "p")), -1, "R", "", "m",
                          "p"));
    // Payloads of every length modulo the block, so every padding from 1 to 16
    // bytes and every ending of the body ("==", "=", none).
    std::vector<bool> padded(17, false);
    for (std::size_t length = 1; length < 40; ++length) {
        const std::string requestText(length, 'x');
        const std::size_t padding = 16 - ExpectedBitanswerPayload(requestText).size() % 16;
        if (padded[padding]) continue;
        padded[padding] = true;
        vectors.push_back(
            Bitanswer("opens: a padding of " + std::to_string(padding) + " bytes",
                      readercases::Address("/Activation/linuxReturn",
                                           readercases::Seal(ExpectedBitanswerPayload(requestText))),
                      DVZ_RETURN, requestText));
    }
    for (readercases::RefusalCase& refusal : readercases::RefusalCases()) {
        vectors.push_back(
            Refused(std::string("refused: ") + refusal.name, std::move(refusal.text), refusal.status));
    }
    for (const readercases::AmbiguityCase& row : readercases::AmbiguityCases()) {
        const std::string name = std::string(row.status == DVZ_OK ? "opens: " : "refused: ") + row.name;
        std::string text = readercases::Address(
            "/Activation/FnoActive", readercases::Seal(readercases::FnoPayload(row.c, row.l, row.m, row.p)));
        if (row.status == DVZ_OK) {
            vectors.push_back(Fno(name, std::move(text), DVZ_ACTIVATION, row.c, row.l, row.m, row.p));
        } else {
            vectors.push_back(Refused(name, std::move(text), row.status));
        }
    }
    return vectors;
}

std::string ConformanceVectorsJson(const std::vector<ConformanceVector>& vectors) {
    std::string json =
        "{\n"
        "  \"about\": \"Request texts and what a strict reader of the DIvOvivaZezo request format makes of "
        "them; see docs/wire-format.md. Written by the library's tests (conformance_vectors_tests --write): "
        "do not edit.\",\n"
        "  \"vectors\": [\n";
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        const ConformanceVector& vector = vectors[i];
        json += "    {\n";
        json += "      \"name\": " + Quoted(vector.name) + ",\n";
        json += "      \"text\": " + Quoted(vector.text) + ",\n";
        json += "      \"status\": " + std::to_string(static_cast<int>(vector.status)) + ",\n";
        json += "      \"statusText\": " + Quoted(dvz_status_text(vector.status));
        if (vector.status == DVZ_OK) {
            json += ",\n      \"backend\": " + Quoted(vector.backend) + ",\n";
            json += std::string("      \"kind\": ") + (vector.kind ? Quoted(vector.kind) : "null") + ",\n";
            json += "      \"seed\": " + Quoted(vector.seed) + ",\n";
            json += "      \"payload\": " + Quoted(vector.payload) + ",\n";
            json += "      \"fields\": {";
            for (std::size_t f = 0; f < vector.fields.size(); ++f) {
                json += (f == 0 ? "" : ", ") + Quoted(vector.fields[f].first) + ": " +
                        Quoted(vector.fields[f].second);
            }
            json += "}";
        }
        json += i + 1 < vectors.size() ? "\n    },\n" : "\n    }\n";
    }
    return json + "  ]\n}\n";
}
