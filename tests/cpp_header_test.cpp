// divovivazezo.hpp: std::string, enum classes and an exception over the C interface.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "divovivazezo.hpp"

namespace {

using divovivazezo::Backend;
using divovivazezo::Error;
using divovivazezo::Kind;

// The value past the last kind, which names none.
constexpr Kind kNoKind = static_cast<Kind>(std::size(divovivazezo::kKinds));

TEST(CppHeader, RoundTripsThroughBothBuilders) {
    const divovivazezo::OpenedRequest bitanswer =
        divovivazezo::Open(divovivazezo::BitanswerAddress("REQ-1", Kind::Return));
    EXPECT_EQ(bitanswer.backend, Backend::Bitanswer);
    EXPECT_EQ(bitanswer.kind, Kind::Return);
    EXPECT_EQ(bitanswer.seed.size(), 4u);
    EXPECT_EQ(bitanswer.requestText, "REQ-1");
    EXPECT_EQ(bitanswer.payload, "requestInfo:REQ-1,identifyCode:" + *bitanswer.identifyCode);
    EXPECT_FALSE(bitanswer.machineId.has_value());

    const std::string fnoAddress = divovivazezo::FnoAddress("RC", "LC", "m \"1\"", "", Kind::Activation);
    EXPECT_EQ(fnoAddress.rfind(divovivazezo::ServiceAddress() + "/Activation/FnoActive?request=", 0), 0u);
    const divovivazezo::OpenedRequest fno = divovivazezo::Open(fnoAddress);
    EXPECT_EQ(fno.backend, Backend::Fno);
    EXPECT_EQ(fno.kind, Kind::Activation);
    EXPECT_EQ(fno.requestCode, "RC");
    EXPECT_EQ(fno.licenseCode, "LC");
    EXPECT_EQ(fno.machineId, "m \"1\"");
    EXPECT_EQ(fno.productName, "");
    EXPECT_FALSE(fno.requestText.has_value());

    const divovivazezo::OpenedRequest bare =
        divovivazezo::Open(fnoAddress.substr(fnoAddress.find("request=") + 8));
    EXPECT_FALSE(bare.kind.has_value());
    EXPECT_EQ(divovivazezo::Version(), dvz_version());
}

TEST(CppHeader, EachFailureFamilyThrowsItsStatus) {
    const auto status = [](auto call) {
        try {
            call();
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), dvz_status_text(error.Status()));
            return error.Status();
        }
        return DVZ_OK;
    };
    EXPECT_EQ(status([] { divovivazezo::BitanswerAddress("", Kind::Activation); }), DVZ_E_EMPTY);
    EXPECT_EQ(status([] { divovivazezo::BitanswerAddress(std::string("a\0b", 3), Kind::Activation); }),
              DVZ_E_ARGUMENT);
    EXPECT_EQ(status([] { divovivazezo::BitanswerAddress("r", kNoKind); }), DVZ_E_ARGUMENT);
    EXPECT_EQ(
        status([] { divovivazezo::FnoAddress("r", "l", "m\",\"productName\": \"", "p", Kind::Return); }),
        DVZ_E_AMBIGUOUS);
    EXPECT_EQ(status([] { divovivazezo::Open("https://h.test/Activation/FnoActive"); }), DVZ_E_NOT_REQUEST);
    const std::string fno = divovivazezo::FnoAddress("r", "l", "m", "p", Kind::Return);
    const std::string data = fno.substr(fno.find("request=") + 8);
    EXPECT_EQ(status([&] { divovivazezo::Open("https://h.test/Activation/linuxReturn?request=" + data); }),
              DVZ_E_PATH);
    // One zero block under this seed deciphers to a last byte of 249: never a padding. (A real
    // body under a wrong seed would do so only most of the time.)
    EXPECT_EQ(status([] { divovivazezo::Open("ZZZZ" + std::string(22, 'A') + "=="); }), DVZ_E_DOES_NOT_OPEN);
}

TEST(CppHeader, TryOpenGivesTheStatusWithoutThrowing) {
    const std::string fno = divovivazezo::FnoAddress("RC", "LC", "m", "p", Kind::Return);
    const std::string data = fno.substr(fno.find("request=") + 8);
    const struct {
        std::string text;
        dvz_status status;
    } rows[] = {
        {fno, DVZ_OK},
        {"https://h.test/Activation/FnoActive", DVZ_E_NOT_REQUEST},
        {"https://h.test/Activation/linuxReturn?request=" + data, DVZ_E_PATH},
        {"ZZZZ" + std::string(22, 'A') + "==", DVZ_E_DOES_NOT_OPEN},
        {std::string("a\0b", 3), DVZ_E_ARGUMENT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const divovivazezo::OpenResult opened = divovivazezo::TryOpen(row.text);
        EXPECT_EQ(opened.Status(), row.status);
        EXPECT_EQ(static_cast<bool>(opened), row.status == DVZ_OK);
        EXPECT_EQ(opened.Request().has_value(), row.status == DVZ_OK);
    }
    const divovivazezo::OpenResult opened = divovivazezo::TryOpen(data);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.Request()->requestCode, "RC");
    EXPECT_FALSE(opened.Request()->kind.has_value());
}

TEST(CppHeader, FieldsComeInPayloadOrderUnderThePayloadsKeys) {
    using Fields = std::vector<std::pair<std::string, std::string>>;
    const auto fields = [](const divovivazezo::OpenedRequest& request) {
        Fields named;
        for (const divovivazezo::RequestField& field : request.Fields()) {
            named.emplace_back(std::string(field.key), std::string(field.value));
        }
        return named;
    };
    const divovivazezo::OpenedRequest bitanswer =
        divovivazezo::Open(divovivazezo::BitanswerAddress("REQ-1", Kind::Activation));
    EXPECT_EQ(fields(bitanswer),
              (Fields{{"requestInfo", "REQ-1"}, {"identifyCode", *bitanswer.identifyCode}}));
    const divovivazezo::OpenedRequest fno =
        divovivazezo::Open(divovivazezo::FnoAddress("RC", "", "m", "p", Kind::Return));
    EXPECT_EQ(fields(fno), (Fields{{"requestCode", "RC"},
                                   {"licenseCode", ""},
                                   {"identifyCode", *fno.identifyCode},
                                   {"machineId", "m"},
                                   {"productName", "p"}}));
}

// TryOpenView gives what TryOpen gives, as views of the library's own texts that
// outlive a move of the view; Copy() is the OpenedRequest.
TEST(CppHeader, TryOpenViewAgreesWithTryOpenWithoutCopies) {
    const divovivazezo::KeyPair pair = divovivazezo::KeyPair::Generate();
    const divovivazezo::KeyRing ring({pair.PrivateKey()});
    const std::string fno = divovivazezo::FnoAddress("RC", "", "m \"1\"", "p", Kind::Return);
    const std::string texts[] = {
        divovivazezo::BitanswerAddress("REQ-1", Kind::Activation),
        fno,
        fno.substr(fno.find("request=") + 8),
        divovivazezo::SealedFnoAddress(pair.PublicKey(), "RC", "LC", "m", "p", Kind::Activation),
        "https://h.test/Activation/FnoActive",
        std::string("a\0b", 3),
    };
    const auto named = [](const auto& fields) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const divovivazezo::RequestField& field : fields) pairs.emplace_back(field.key, field.value);
        return pairs;
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const divovivazezo::OpenResult copied = divovivazezo::TryOpen(text, &ring);
        divovivazezo::OpenViewResult viewed = divovivazezo::TryOpenView(text, &ring);
        ASSERT_EQ(viewed.Status(), copied.Status());
        if (!copied) {
            EXPECT_FALSE(viewed.Request().has_value());
            continue;
        }
        const divovivazezo::RequestView view = std::move(*viewed.Request());
        viewed = divovivazezo::OpenViewResult(DVZ_E_EMPTY);  // the moved-from view goes
        EXPECT_EQ(view.payload.data(), dvz_request_payload(view.Get()));
        const divovivazezo::OpenedRequest& request = *copied.Request();
        const divovivazezo::OpenedRequest copy = view.Copy();
        for (const divovivazezo::OpenedRequest* each : {&request, &copy}) {
            EXPECT_EQ(view.backend, each->backend);
            EXPECT_EQ(view.kind, each->kind);
            EXPECT_EQ(view.sealed, each->sealed);
            EXPECT_EQ(view.seed, each->seed);
            EXPECT_EQ(view.keyId, each->keyId);
            EXPECT_EQ(view.payload, each->payload);
            EXPECT_EQ(view.requestText, each->requestText);
            EXPECT_EQ(view.requestCode, each->requestCode);
            EXPECT_EQ(view.licenseCode, each->licenseCode);
            EXPECT_EQ(view.machineId, each->machineId);
            EXPECT_EQ(view.productName, each->productName);
            EXPECT_EQ(view.identifyCode, each->identifyCode);
            EXPECT_EQ(named(view.Fields()), named(each->Fields()));
        }
    }
    EXPECT_EQ(divovivazezo::OpenView(fno).licenseCode, "");
    EXPECT_THROW(divovivazezo::OpenView("https://h.test/Activation/FnoActive"), Error);
}

TEST(CppHeader, RequestPathsAreTheLibrarys) {
    EXPECT_EQ(divovivazezo::RequestPath(Backend::Bitanswer, Kind::Activation), "/Activation/linuxActive");
    EXPECT_EQ(divovivazezo::RequestPath(Backend::Bitanswer, Kind::Return), "/Activation/linuxReturn");
    EXPECT_EQ(divovivazezo::RequestPath(Backend::Fno, Kind::Activation), "/Activation/FnoActive");
    EXPECT_EQ(divovivazezo::RequestPath(Backend::Fno, Kind::Return), "/Activation/FnoReturn");
    EXPECT_EQ(divovivazezo::RequestPath(Backend::Fno, kNoKind), "");
    EXPECT_EQ(divovivazezo::RequestPath(static_cast<Backend>(0), Kind::Return), "");
}

// The header's kinds and back ends are the library's: each pair has a path, and a
// request built for it opens to it; the value past the last kind has no path.
TEST(CppHeader, ListsTheLibrarysKindsAndBackEnds) {
    std::set<std::string_view> words;
    for (std::size_t at = 0; at < std::size(divovivazezo::kKinds); ++at) {
        const Kind kind = divovivazezo::kKinds[at];
        EXPECT_EQ(static_cast<std::size_t>(kind), at);  // in the order of their values, from 0
        words.insert(divovivazezo::KindWord(kind));
        for (const Backend backend : divovivazezo::kBackends) {
            SCOPED_TRACE(std::to_string(static_cast<int>(backend)) + "/" + std::to_string(at));
            EXPECT_NE(divovivazezo::RequestPath(backend, kind), "");
            EXPECT_EQ(divovivazezo::RequestPath(backend, kNoKind), "");
            const divovivazezo::OpenedRequest opened = divovivazezo::Open(
                backend == Backend::Fno ? divovivazezo::FnoAddress("RC", "LC", "m", "p", kind)
                                        : divovivazezo::BitanswerAddress("REQ", kind));
            EXPECT_EQ(opened.backend, backend);
            EXPECT_EQ(opened.kind, kind);
        }
    }
    EXPECT_EQ(words.size(), std::size(divovivazezo::kKinds));
    EXPECT_EQ(words.count(""), 0u);
    EXPECT_EQ(divovivazezo::KindWord(Kind::Activation), "activation");
    EXPECT_EQ(divovivazezo::KindWord(Kind::Return), "return");
    EXPECT_EQ(divovivazezo::KindWord(kNoKind), "");
}

// Sealed requests through the header: a generated key pair, a ring, the sealed
// builders, and what an opened sealed request says.
TEST(CppHeader, SealedRequestsWithAKeyRing) {
    const divovivazezo::KeyPair pair = divovivazezo::KeyPair::Generate();
    EXPECT_EQ(divovivazezo::PublicKeyOf(pair.PrivateKey()), pair.PublicKey());
    const divovivazezo::KeyRing ring({pair.PrivateKey()});
    const std::string address =
        divovivazezo::SealedFnoAddress(pair.PublicKey(), "RC", "LC", "m", "p", Kind::Activation);
    const divovivazezo::OpenedRequest opened = divovivazezo::Open(address, &ring);
    EXPECT_TRUE(opened.sealed);
    EXPECT_EQ(opened.keyId, divovivazezo::KeyIdOf(pair.PublicKey()));
    EXPECT_EQ(opened.seed, "");
    EXPECT_EQ(opened.requestCode, "RC");
    EXPECT_EQ(divovivazezo::TryOpen(address).Status(), DVZ_E_NO_KEY_RING);
    const divovivazezo::OpenedRequest bitanswer = divovivazezo::Open(
        divovivazezo::SealedBitanswerAddress(pair.PublicKey(), "REQ", Kind::Return), &ring);
    EXPECT_EQ(bitanswer.requestText, "REQ");
    EXPECT_EQ(bitanswer.kind, Kind::Return);
    EXPECT_FALSE(divovivazezo::Open(divovivazezo::BitanswerAddress("REQ", Kind::Return), &ring).sealed);
    // A ring from texts in the caller's own memory, a key file's line end kept.
    const std::string keyFile = pair.PrivateKey() + "\n";
    const char* const texts[] = {keyFile.c_str()};
    const divovivazezo::KeyRing fromTexts(texts, 1);
    EXPECT_EQ(divovivazezo::Open(address, &fromTexts).keyId, opened.keyId);

    const auto status = [](auto&& call) {
        try {
            call();
        } catch (const divovivazezo::Error& error) {
            return error.Status();
        }
        return DVZ_OK;
    };
    EXPECT_EQ(status([] { divovivazezo::KeyRing({}); }), DVZ_E_EMPTY);
    EXPECT_EQ(status([] { divovivazezo::KeyRing({"no key"}); }), DVZ_E_KEY);
    EXPECT_EQ(status([&] { divovivazezo::SealedBitanswerAddress("no key", "REQ", Kind::Return); }),
              DVZ_E_KEY);
    EXPECT_FALSE(divovivazezo::SealingKey().has_value());
}

}  // namespace
