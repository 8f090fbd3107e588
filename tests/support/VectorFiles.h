// Readers of the published test vectors that the tests use as they stand:
//  - the Wycheproof tables of tests/data (wycheproof-*.txt, written by
//    tests/data/make-wycheproof-tables.py): one test a line, its tcId, its result
//    and its values, "-" for an empty value, "#" comment lines;
//  - NIST CAVP response files (.rsp): "[Name = value]" headers that hold until
//    the next header of that name, then records of "Name = value" lines, and a
//    lone "FAIL" line in a record that must be refused, separated by blank lines.
#ifndef DIVOVIVAZEZO_TESTS_SUPPORT_VECTORFILES_H
#define DIVOVIVAZEZO_TESTS_SUPPORT_VECTORFILES_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "support/Bytes.h"

struct WycheproofTest {
    int line = 0;
    std::string id;      // tcId
    std::string result;  // "valid", "invalid" or "acceptable"
    std::vector<std::string> values;

    // Value i in hexadecimal as bytes ("-" gives none).
    Bytes Hex(std::size_t i) const { return values.at(i) == "-" ? Bytes() : FromHex(values.at(i)); }
    std::string Where() const { return "tcId " + id + " (line " + std::to_string(line) + ")"; }
};

// The tests of one table, each with exactly `valueCount` values; false with a
// message naming the line at the first malformed one or when the file is missing.
bool ReadWycheproofTable(const std::string& path, std::size_t valueCount, std::vector<WycheproofTest>* tests,
                         std::string* error);

struct CavpRecord {
    int line = 0;
    std::map<std::string, std::string> headers;  // the bracketed values in force
    std::map<std::string, std::string> values;
    bool fail = false;

    Bytes Hex(const std::string& name) const;  // missing or empty: no bytes
    int Number(const std::string& header) const;
    std::string Where() const { return "line " + std::to_string(line); }
};

// The records under the headers that `keep` accepts (the others are skipped
// unread, which matters for the larger files under valgrind).
bool ReadCavpFile(const std::string& path, bool (*keep)(const std::map<std::string, std::string>& headers),
                  std::vector<CavpRecord>* records, std::string* error);

#endif  // DIVOVIVAZEZO_TESTS_SUPPORT_VECTORFILES_H
