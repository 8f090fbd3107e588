#include "support/VectorFiles.h"

#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool IsHex(const std::string& text) {
    if (text.size() % 2 != 0) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace

bool ReadWycheproofTable(const std::string& path, std::size_t valueCount, std::vector<WycheproofTest>* tests,
                         std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        WycheproofTest test;
        test.line = number;
        words >> test.id >> test.result;
        for (std::string word; words >> word;) test.values.push_back(word);
        if (test.values.size() != valueCount) {
            *error = path + " line " + std::to_string(number) + ": " + std::to_string(test.values.size()) +
                     " values, not " + std::to_string(valueCount);
            return false;
        }
        tests->push_back(test);
    }
    if (tests->empty()) {
        *error = path + " holds no test";
        return false;
    }
    return true;
}

Bytes CavpRecord::Hex(const std::string& name) const {
    const auto found = values.find(name);
    return found == values.end() ? Bytes() : FromHex(found->second);
}

int CavpRecord::Number(const std::string& header) const {
    const auto found = headers.find(header);
    return found == headers.end() ? -1 : std::stoi(found->second);
}

bool ReadCavpFile(const std::string& path, bool (*keep)(const std::map<std::string, std::string>& headers),
                  std::vector<CavpRecord>* records, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::map<std::string, std::string> headers;
    bool kept = true;
    CavpRecord record;
    bool open = false;
    const auto close = [&]() {
        if (open) records->push_back(record);
        open = false;
    };
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = Trim(line);
        if (line.empty()) {
            close();
            continue;
        }
        if (line[0] == '#') continue;
        if (!kept && line.front() != '[') continue;
        const bool header = line.front() == '[' && line.back() == ']';
        if (header) line = line.substr(1, line.size() - 2);
        if (!header && line == "FAIL" && open) {
            record.fail = true;
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            *error = path + " line " + std::to_string(number) + ": no \"=\"";
            return false;
        }
        const std::string name = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (header) {
            close();
            headers[name] = value;
            kept = keep(headers);
            continue;
        }
        if (!open) {
            record = CavpRecord();
            record.line = number;
            record.headers = headers;
            open = true;
        }
        if (name != "Count" && !IsHex(value)) {
            *error = path + " line " + std::to_string(number) + ": " + name + " is not hexadecimal";
            return false;
        }
        record.values[name] = value;
    }
    close();
    if (records->empty()) {
        *error = path + " holds no record";
        return false;
    }
    return true;
}
