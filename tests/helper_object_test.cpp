// The QRCodeHelper object (its log path through construction, copy and
// SetLoggerPath) and the seed letters of Randstr.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "QRCodeHelper.h"
#include "shortcode/CalendarClock.h"
#include "support/ExpectedRequests.h"
#include "support/QRCodeHelperInternals.h"

using divovivazezo::request::CalendarSeconds;

namespace {

const std::string kLoggerPath = "DIvOvivaZezo.log";

// Clients allocate the object from the public declaration, so its layout is
// part of the interface: one string, no virtual table, no assignment.
TEST(QRCodeHelperObject, IsOneStringWithoutVirtualsOrAssignment) {
    EXPECT_EQ(sizeof(QRCodeHelper), sizeof(std::string));
    EXPECT_FALSE(std::is_polymorphic<QRCodeHelper>::value);
    EXPECT_FALSE(std::is_copy_assignable<QRCodeHelper>::value);
    EXPECT_FALSE(std::is_move_assignable<QRCodeHelper>::value);
    EXPECT_TRUE((std::is_same<std::underlying_type<QrCodeRequestType>::type, int>::value));
}

TEST(QRCodeHelperObject, LoggerPathStaysThroughCopyAndSetLoggerPath) {
    QRCodeHelper helper;
    EXPECT_EQ(QRCodeHelperInternals::LoggerPath(helper), kLoggerPath);
    const QRCodeHelper copy(helper);
    EXPECT_EQ(QRCodeHelperInternals::LoggerPath(copy), kLoggerPath);

    for (const std::string& path : {std::string("other.log"), std::string(), std::string(300, 'p'),
                                    std::string("C:\\logs\\a.log\0b", 15)}) {
        helper.SetLoggerPath(path);
        EXPECT_EQ(QRCodeHelperInternals::LoggerPath(helper), kLoggerPath)
            << "after SetLoggerPath(\"" << path << "\")";
    }
    const QRCodeHelper copyAfterward(helper);
    EXPECT_EQ(QRCodeHelperInternals::LoggerPath(copyAfterward), kLoggerPath);
    EXPECT_EQ(QRCodeHelperInternals::LoggerPath(copy), kLoggerPath);
}

TEST(Randstr, CountsBelowOneGiveNoLetters) {
    QRCodeHelper helper;
    for (const int count : {0, -1, -4, INT_MIN}) {
        EXPECT_EQ(QRCodeHelperInternals::Randstr(helper, count), "") << "count " << count;
    }
}

// Four letters from A-Z and a-z; over many letters of one seed, every letter
// of both cases turns up, upper case about twice as often as lower case.
TEST(Randstr, LettersComeFromBothAlphabets) {
    QRCodeHelper helper;
    const std::string seed = QRCodeHelperInternals::Randstr(helper, 4);
    ASSERT_EQ(seed.size(), 4u);
    for (const char c : seed) EXPECT_TRUE(IsSeedLetter(c)) << "'" << c << "' in \"" << seed << "\"";

    const std::string many = QRCodeHelperInternals::Randstr(helper, 6000);
    ASSERT_EQ(many.size(), 6000u);
    int lower = 0;
    for (const char c : many) {
        ASSERT_TRUE(IsSeedLetter(c)) << "character " << static_cast<int>(static_cast<unsigned char>(c));
        if (c >= 'a') ++lower;
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
        EXPECT_NE(many.find(c), std::string::npos) << c;
        EXPECT_NE(many.find(static_cast<char>(c - 'A' + 'a')), std::string::npos)
            << static_cast<char>(c - 'A' + 'a');
    }
    // One in three is expected; the bounds lie more than ten standard deviations
    // away from it.
    EXPECT_GT(lower, 6000 / 4);
    EXPECT_LT(lower, 6000 * 42 / 100);
}

// Runs `probe` until it starts and ends within one second of the library's
// clock, and returns that second.
template <typename Probe>
std::int64_t WithinOneSecond(Probe probe) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::int64_t before = CalendarSeconds();
        probe();
        if (CalendarSeconds() == before) return before;
    }
    ADD_FAILURE() << "no attempt stayed within one second";
    return -1;
}

TEST(Randstr, SameSecondGivesTheSameLetters) {
    QRCodeHelper helper;
    QRCodeHelper other;
    std::string first;
    std::string second;
    std::string third;
    WithinOneSecond([&] {
        first = QRCodeHelperInternals::Randstr(helper, 4);
        second = QRCodeHelperInternals::Randstr(helper, 4);
        third = QRCodeHelperInternals::Randstr(other, 4);
    });
    EXPECT_EQ(second, first);
    EXPECT_EQ(third, first) << "the letters do not depend on the object";
}

// Every call reseeds the C library's generator with the second, counts below
// one included, then makes each letter from two draws: the first picks the case
// (1 modulo 3: lower), the second the letter. The expected text is rebuilt from
// the same runtime's generator, so no letters of a given second are written here.
TEST(Randstr, ReseedsFromTheClockAndDrawsTwicePerLetter) {
    QRCodeHelper helper;
    for (const int count : {4, 1, 0, -3}) {
        SCOPED_TRACE("count " + std::to_string(count));
        std::string letters;
        int nextDraw = 0;
        const std::int64_t second = WithinOneSecond([&] {
            std::srand(12345u);  // whatever state the generator had, the call replaces it
            letters = QRCodeHelperInternals::Randstr(helper, count);
            nextDraw = std::rand();
        });
        std::srand(static_cast<unsigned int>(static_cast<std::uint64_t>(second) & 0xffffffffu));
        std::string expected;
        for (int i = 0; i < count; ++i) {
            const int caseDraw = std::rand();
            const int letterDraw = std::rand();
            expected += static_cast<char>((caseDraw % 3 == 1 ? 'a' : 'A') + letterDraw % 26);
        }
        EXPECT_EQ(letters, expected);
        EXPECT_EQ(nextDraw, std::rand()) << "the generator was not left after exactly two draws per letter";
    }
}

}  // namespace
