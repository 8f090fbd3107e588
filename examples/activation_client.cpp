// A licence-manager client in miniature: it turns a Bitanswer request text into
// the text of a QR code for an offline activation, then opens that request again
// as the short-code service would, to show what the address carries.
//
//   activation_client [REQUEST-TEXT]
#include <QRCodeHelper.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

// The buffer of DecryptionAES_Export is the caller's, released with free().
struct FreeBuffer {
    void operator()(char* buffer) const { std::free(buffer); }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string requestText = argc > 1 ? argv[1] : "example-bitanswer-request";

    QRCodeHelper helper;
    const std::string address = helper.CreateBitanswerQRCodeData(requestText, QrCodeActive);
    if (address.empty()) {
        std::cerr << "no request was built (is the request text empty?)\n";
        return 1;
    }
    std::cout << "QR code text: " << address << "\n";

    // The request data follows "request=": a 4-letter seed, then the envelope body.
    const std::string requestData = address.substr(address.find("request=") + 8);
    const std::string seed = requestData.substr(0, 4);
    const std::string body = requestData.substr(4);

    const std::unique_ptr<char, FreeBuffer> payload(DecryptionAES_Export(seed.c_str(), body.c_str()));
    if (!payload || *payload == '\0') {
        std::cerr << "the request does not open\n";
        return 1;
    }
    std::cout << "payload: " << payload.get() << "\n";
    return 0;
}
