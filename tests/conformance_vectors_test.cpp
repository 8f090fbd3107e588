// docs/conformance-vectors.json: read as another implementation would read it,
// each text opened with dvz_open through divovivazezo.hpp, and the file compared
// with what the tests write, so that it never drifts from the library.
//   conformance_vectors_tests --write FILE   writes the file anew
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "divovivazezo.hpp"
#include "support/ConformanceVectors.h"
#include "support/JsonReader.h"

namespace {

const std::string kVectorsFile = DIVOVIVAZEZO_TEST_DATA_DIR "/../../docs/conformance-vectors.json";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const JsonValue& Member(const JsonValue& object, const char* key) {
    static const JsonValue kNull;
    const JsonValue* value = object.Find(key);
    return value == nullptr ? kNull : *value;
}

TEST(ConformanceVectors, TheFileIsWhatTheLibraryWrites) {
    EXPECT_EQ(ReadFile(kVectorsFile), ConformanceVectorsJson(ConformanceVectors()))
        << "write it anew: conformance_vectors_tests --write docs/conformance-vectors.json";
}

TEST(ConformanceVectors, EachTextOpensAsTheFileSays) {
    const JsonValue document = JsonReader::Parse(ReadFile(kVectorsFile));
    const JsonValue& vectors = Member(document, "vectors");
    ASSERT_EQ(vectors.type, JsonValue::Type::Array);
    std::set<long long> statuses;
    for (const JsonValue& vector : vectors.items) {
        SCOPED_TRACE(Member(vector, "name").text);
        const long long status = Member(vector, "status").number;
        statuses.insert(status);
        const divovivazezo::OpenResult opened = divovivazezo::TryOpen(Member(vector, "text").text);
        ASSERT_EQ(opened.Status(), status) << dvz_status_text(opened.Status());
        EXPECT_EQ(Member(vector, "statusText").text, dvz_status_text(opened.Status()));
        if (!opened) continue;

        const divovivazezo::OpenedRequest& request = *opened.Request();
        EXPECT_EQ(Member(vector, "backend").text,
                  request.backend == divovivazezo::Backend::Fno ? "fno" : "bitanswer");
        const JsonValue& kind = Member(vector, "kind");
        if (!request.kind) {
            EXPECT_EQ(kind.type, JsonValue::Type::Null);
        } else {
            EXPECT_EQ(kind.text, *request.kind == divovivazezo::Kind::Return ? "return" : "activation");
        }
        EXPECT_EQ(Member(vector, "seed").text, request.seed);
        EXPECT_EQ(Member(vector, "payload").text, request.payload);
        const JsonValue& fields = Member(vector, "fields");
        const std::vector<divovivazezo::RequestField> opened_fields = request.Fields();
        ASSERT_EQ(fields.members.size(), opened_fields.size());
        for (std::size_t i = 0; i < opened_fields.size(); ++i) {
            EXPECT_EQ(fields.members[i].first, opened_fields[i].key);
            EXPECT_EQ(fields.members[i].second.text, opened_fields[i].value);
        }
    }
    // Every status that dvz_open gives for some text (not DVZ_E_ARGUMENT or DVZ_E_NO_MEMORY).
    EXPECT_EQ(statuses,
              (std::set<long long>{DVZ_OK, DVZ_E_EMPTY, DVZ_E_NOT_REQUEST, DVZ_E_DOES_NOT_OPEN, DVZ_E_LAYOUT,
                                   DVZ_E_IDENTIFY_CODE, DVZ_E_PATH, DVZ_E_AMBIGUOUS}));
}

// Writes the file whole under a temporary name first, so that a failed write
// leaves the old one as it was.
int WriteVectors(const std::string& path) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << ConformanceVectorsJson(ConformanceVectors());
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "cannot replace %s\n", path.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write") return WriteVectors(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
