// The texts that the reader tests open, with what dvz_open must say of them:
// request_reader_test runs them, and the conformance vectors
// (docs/conformance-vectors.json) are written from them for other
// implementations. Every envelope is sealed under a fixed seed, so the texts are
// the same on every run.
#ifndef DIVOVIVAZEZO_TESTS_READERCASES_H
#define DIVOVIVAZEZO_TESTS_READERCASES_H

#include <string>
#include <vector>

#include "divovivazezo.h"

namespace readercases {

extern const std::string kSeed;  // "QfTz"
extern const std::string kHost;  // "https://example.test"

// Request data: the seed and the envelope body of `payload`.
std::string Seal(const std::string& payload, const std::string& seed = kSeed);

// Request data whose body deciphers to exactly `plain` (whole blocks, no padding added).
std::string SealBlocks(const std::string& plain, const std::string& seed = kSeed);

// The FNO payload of these values with their fitting identifyCode.
std::string FnoPayload(const std::string& c, const std::string& l, const std::string& m,
                       const std::string& p);

// kHost, the path, "?request=" and the request data.
std::string Address(const char* path, const std::string& data);

// The payloads that the opening cases carry.
const std::string& BitanswerPayload();  // request text "REQ-1"
const std::string& FnoValuesPayload();  // "RC", "LIC", "MID", "Prod"

struct OpeningCase {
    const char* name;
    std::string text;
    int backend;  // DVZ_BITANSWER: BitanswerPayload(); DVZ_FNO: FnoValuesPayload()
    int kind;     // -1 for bare request data
};

// Every path, bare data, and addresses around them, each opening under kSeed.
std::vector<OpeningCase> OpeningCases();

struct RefusalCase {
    const char* name;
    std::string text;
    dvz_status status;
};

// One text for each way to fail, every status that dvz_open returns for a text.
std::vector<RefusalCase> RefusalCases();

struct AmbiguityCase {
    const char* name;
    std::string c, l, m, p;  // FNO values
    dvz_status status;       // DVZ_OK or DVZ_E_AMBIGUOUS, for the builder and for the reader alike
};

// FNO values around the layout's separators.
std::vector<AmbiguityCase> AmbiguityCases();

}  // namespace readercases

#endif  // DIVOVIVAZEZO_TESTS_READERCASES_H
