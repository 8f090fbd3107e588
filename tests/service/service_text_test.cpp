// The service's handling of texts that come from requests and back ends.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "HtmlEscape.h"
#include "JsonText.h"
#include "RequestTarget.h"
#include "ServiceOptions.h"
#include "Utf8Repair.h"

namespace divovivazezo::service {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(RepairedUtf8, EachIllFormedSubsequenceBecomesOneReplacementCharacter) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain ascii", "plain ascii"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\x80", kFffd},                                      // stray continuation byte
        {"a\xC3", "a" + kFffd},                               // truncated at the end
        {"\xE2\x82x", kFffd + "x"},                           // truncated, then ASCII
        {"\xC0\xAF", kFffd + kFffd},                          // overlong: C0 is never a lead byte
        {"\xE0\x80\xAF", kFffd + kFffd + kFffd},              // overlong three-byte form
        {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // a surrogate
        {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
        {"\xF0\x9F\x98", kFffd},                              // one maximal subpart
        {"\xFF\xFE", kFffd + kFffd},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(RepairedUtf8(c.in), c.out) << c.in;
}

std::string Marker(const char* code) { return std::string("<span class=\"cp\">U+") + code + "</span>"; }

TEST(HtmlEscaped, MarkupBecomesReferencesAndWhatDoesNotReadAsItIsBecomesMarkers) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"'&", "&quot;&#39;&amp;"},
        {"&amp;", "&amp;amp;"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {std::string("x\0y\xFF", 4), "x" + Marker("0000") + "y" + kFffd},
        {"a\tb\x7F", "a" + Marker("0009") + "b" + Marker("007F")},
        {"\xC2\x85", Marker("0085")},  // C1 control
        {"RC-\xE2\x80\xAE"
         "9876",
         "RC-" + Marker("202E") + "9876"},                              // right-to-left override
        {"\xE2\x80\x8B\xE2\x80\x8D", Marker("200B") + Marker("200D")},  // zero width space, joiner
        {"\xE2\x80\xA8\xE2\x80\xA9", Marker("2028") + Marker("2029")},  // line and paragraph separators
        {"\xC2\xAD\xEF\xBB\xBF", Marker("00AD") + Marker("FEFF")},      // soft hyphen, byte order mark
        {"\xEF\xB8\x8F", Marker("FE0F")},                               // a variation selector
        {"\xF3\xA0\x81\x81", Marker("E0041")},                          // a tag character
        {"\xE2\x80\x8E\xE2\x80", Marker("200E") + kFffd},               // then a truncated sequence
        {"<\xE2\x81\xA6>", "&lt;" + Marker("2066") + "&gt;"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlEscaped(c.in), c.out) << c.in;

    // Long plain runs are passed over a block of bytes at a time: what needs
    // escaping is found at every offset, across the blocks' edges too.
    for (std::size_t at = 0; at < 40; ++at) {
        for (const auto& [special, escaped] : {std::pair<std::string, std::string>{"<", "&lt;"},
                                               {"\x01", Marker("0001")},
                                               {"\xE2\x80\xAE", Marker("202E")},
                                               {"\xC3\xA9", "\xC3\xA9"},
                                               {"\xFF", kFffd}}) {
            const std::string before(at, 'a');
            const std::string after(40 - at, 'b');
            EXPECT_EQ(HtmlEscaped(before + special + after), before + escaped + after) << at;
        }
    }
}

TEST(IsMarkedCodePoint, TheEdgesOfTheRanges) {
    for (const char32_t marked : {0x00u, 0x1Fu, 0x7Fu, 0x9Fu, 0x061Cu, 0x200Bu, 0x202Eu, 0x2060u, 0x206Fu,
                                  0xFFFBu, 0x1D173u, 0xE0000u, 0xE0FFFu}) {
        EXPECT_TRUE(IsMarkedCodePoint(marked)) << std::hex << marked;
    }
    for (const char32_t plain :
         {0x20u, 0x7Eu, 0xA0u, 0xACu, 0x200Au, 0x2030u, 0xFFFDu, 0x1F600u, 0xE1000u, 0x10FFFFu}) {
        EXPECT_FALSE(IsMarkedCodePoint(plain)) << std::hex << plain;
    }
}

TEST(JsonQuoted, EscapesWhatJsonRequires) {
    EXPECT_EQ(JsonQuoted("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonQuoted("\n\r\t\x01\x7f"), "\"\\n\\r\\t\\u0001\\u007f\"");
    EXPECT_EQ(JsonQuoted("caf\xC3\xA9 \xFF"), "\"caf\xC3\xA9 " + kFffd + "\"");
    EXPECT_EQ(JsonQuoted("</script>"), "\"</script>\"");
}

TEST(ResponseCodeOf, ReadsOnlyTheTopLevelValueOfWellFormedJson) {
    const struct {
        const char* json;
        std::optional<std::string> code;
    } cases[] = {
        {R"({"responseCode":"AB-12"})", "AB-12"},
        {" {\n\t\"x\": [1, {\"responseCode\": \"inner\"}], \"responseCode\" : \"outer\" } ", "outer"},
        {R"({"responseCode": 4711})", "4711"},
        {R"({"responseCode": -1.5e3})", "-1.5e3"},
        {R"({"responseCode":"a\"b\\c\u00e9\ud83d\ude00"})", "a\"b\\c\xC3\xA9\xF0\x9F\x98\x80"},
        {R"({"responseCode":"lone \ud800 surrogate"})", "lone " + kFffd + " surrogate"},
        {R"({"responseCode":"first","responseCode":"last"})", "last"},
        {R"({"responseCode":"set","responseCode":null})", std::nullopt},
        {R"({"responseCode":""})", std::nullopt},
        {R"({"responseCode":null})", std::nullopt},
        {R"({"responseCode":true})", std::nullopt},
        {R"({"responseCode":["x"]})", std::nullopt},
        {R"({"responsecode":"x"})", std::nullopt},
        {R"({"other":"x"})", std::nullopt},
        {R"(["responseCode","x"])", std::nullopt},
        {R"("responseCode")", std::nullopt},
        {R"({"responseCode":"x"} trailing)", std::nullopt},
        {R"({"responseCode":"x",})", std::nullopt},
        {R"({"responseCode":"x")", std::nullopt},
        {R"({"responseCode":"bad \x escape"})", std::nullopt},
        {"{\"responseCode\":\"raw\nline\"}", std::nullopt},
        {R"({"responseCode":012})", std::nullopt},
        {R"({"n": 1.}, "responseCode":"x"})", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ResponseCodeOf(c.json), c.code) << c.json;

    std::string deep(100, '[');
    deep = "{\"a\":" + deep + std::string(100, ']') + ",\"responseCode\":\"x\"}";
    EXPECT_EQ(ResponseCodeOf(deep), std::nullopt);  // nesting beyond the limit
}

TEST(SingleQueryValue, TheKeyExactlyOnce) {
    const struct {
        const char* query;
        std::optional<std::string> value;
    } cases[] = {
        {"request=AbCd==", "AbCd=="},
        {"a=1&request=AbCd&b=2", "AbCd"},
        {"request=Ab%3D%3d", "Ab=="},
        {"re%71uest=x", "x"},
        {"request=", ""},
        {"request", ""},
        {"", std::nullopt},
        {"requests=x", std::nullopt},
        {"request=a&request=a", std::nullopt},
        {"request=a%2", std::nullopt},
        {"request=a%zz", std::nullopt},
        {"request=a+b", "a+b"},
    };
    for (const auto& c : cases) EXPECT_EQ(SingleQueryValue(c.query, "request"), c.value) << c.query;
}

TEST(SplitTarget, OriginAndAbsoluteForms) {
    EXPECT_EQ(SplitTarget("/a/b?x=1").path, "/a/b");
    EXPECT_EQ(SplitTarget("/a/b?x=1").query, "x=1");
    EXPECT_EQ(SplitTarget("/a/b").query, "");
    EXPECT_EQ(SplitTarget("http://host:8/a?q").path, "/a");
    EXPECT_EQ(SplitTarget("https://host?q").path, "/");
    EXPECT_EQ(SplitTarget("/a#frag?x").path, "/a");
}

TEST(ServiceOptions, ForwardUrls) {
    const ForwardTarget plain = ParseForwardUrl("http://backend.local/v1/activate?x=1");
    EXPECT_EQ(plain.host, "backend.local");
    EXPECT_EQ(plain.port, "80");
    EXPECT_EQ(plain.target, "/v1/activate?x=1");
    EXPECT_EQ(plain.hostHeader, "backend.local");
    const ForwardTarget v6 = ParseForwardUrl("http://[::1]:9000");
    EXPECT_EQ(v6.host, "::1");
    EXPECT_EQ(v6.port, "9000");
    EXPECT_EQ(v6.target, "/");
    EXPECT_EQ(v6.hostHeader, "[::1]:9000");
    for (const char* bad :
         {"https://x/", "ftp://x", "http://", "http://:80/", "http://x:/", "http://x:99999/",
          "http://user@x/", "http://x/a b", "x:80", "http://x/a\r\nX-Injected: 1", "http://x/\x01",
          "http://x/\x7F", "http://x/caf\xC3\xA9"}) {
        EXPECT_THROW(ParseForwardUrl(bad), UsageError) << bad;
    }
}

TEST(ServiceOptions, CommandLines) {
    const char* good[] = {"shortcode-service",      "--listen",  "[::1]:0",
                          "--forward=http://b:81/", "--threads", "010",
                          "--forward-timeout",      "2.5",       "--request-timeout=0.5",
                          "--stop-timeout",         "1"};
    const ServiceOptions options = ParseServiceOptions(11, good);
    EXPECT_EQ(options.listenHost, "::1");
    EXPECT_EQ(options.listenPort, 0);
    EXPECT_EQ(options.forward->port, "81");
    EXPECT_EQ(options.threads, 10u);  // decimal, not octal
    EXPECT_EQ(options.forwardTimeout.count(), 2500);
    EXPECT_EQ(options.requestTimeout.count(), 500);
    EXPECT_EQ(options.stopTimeout.count(), 1000);
    EXPECT_EQ(ParseServiceOptions(1, good).stopTimeout.count(), 5000);

    // Other options given twice: the last one counts, as it always did.
    const char* twice[] = {"shortcode-service", "--threads", "2", "--threads", "4"};
    EXPECT_EQ(ParseServiceOptions(5, twice).threads, 4u);

    const std::vector<std::vector<const char*>> bad = {
        {"--listen", "8080"},
        {"--listen", "host:"},
        {"--listen", "h:65536"},
        {"--threads", "0"},
        {"--threads", "x"},
        {"--forward-timeout", "0"},
        {"--forward-timeout", "-1"},
        {"--listen"},
        {"--bogus"},
        {"--help=yes"},
        {"--threads", "0x10"},
        {"--threads", "-1"},
        {"--stop-timeout", "0"},
        {"--listen", "127.0.0.1:1", "--listen", "127.0.0.1:2"},  // which one would it be?
        {"--forward", "http://b/\x1b[2J"},
        {"8080"},
    };
    for (const auto& args : bad) {
        std::vector<const char*> argv = {"shortcode-service"};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_THROW(ParseServiceOptions(static_cast<int>(argv.size()), argv.data()), UsageError) << args[0];
    }
}

}  // namespace
}  // namespace divovivazezo::service
