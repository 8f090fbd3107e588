// The conformance vectors: the reader cases (support/ReaderCases.h) and the
// paddings, each with what dvz_open makes of it, as the JSON text of
// docs/conformance-vectors.json.
#ifndef DIVOVIVAZEZO_TESTS_CONFORMANCEVECTORS_H
#define DIVOVIVAZEZO_TESTS_CONFORMANCEVECTORS_H

#include <string>
#include <utility>
#include <vector>

#include "divovivazezo.h"

struct ConformanceVector {
    std::string name;
    std::string text;  // an address or bare request data
    dvz_status status;
    // When status is DVZ_OK:
    const char* backend = nullptr;  // "bitanswer", "fno"
    const char* kind = nullptr;     // "activation", "return"; null for bare data
    std::string seed;
    std::string payload;
    std::vector<std::pair<std::string, std::string>> fields;  // payload keys, in payload order
};

std::vector<ConformanceVector> ConformanceVectors();

// The JSON document: ASCII, one line per member, bytes outside printable ASCII
// written as \u00XX.
std::string ConformanceVectorsJson(const std::vector<ConformanceVector>& vectors);

#endif  // DIVOVIVAZEZO_TESTS_CONFORMANCEVECTORS_H
