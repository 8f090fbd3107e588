// A mingw-w64 client of the exported class QRCodeHelper, with its own shared
// libstdc++: DIvOvivaZezo.dll has the compiler's runtime linked in, so each side
// has its own copy of the standard library, and std::string crosses between them
// by value. Run with Wine's heap checks (check-heap.sh): every block that one side
// allocates and the other releases must come from the one heap of msvcrt.dll.
// Prints "ok" when every result is right.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QRCodeHelper.h"

namespace {

// Longer than any short-string buffer: each text lives on the heap.
const std::string kLong(200, 'r');

bool Check(bool condition, const char* what) {
    if (!condition) std::printf("failed: %s\n", what);
    return condition;
}

}  // namespace

int main() {
    bool ok = true;
    QRCodeHelper helper;
    // The DLL takes the client's string by value and releases its buffer.
    helper.SetLoggerPath(kLong + ".log");
    for (int round = 0; round < 50; ++round) {
        // Made in the DLL, released here.
        std::string address = helper.CreateBitanswerQRCodeData(kLong, QrCodeActive);
        ok &= Check(address.rfind("https://", 0) == 0, "a Bitanswer address");
        const std::string fno = helper.CreateFnoQRCodeData(kLong, kLong, kLong, kLong, QrCodeReturn);
        ok &= Check(fno.find("/Activation/FnoReturn?request=") != std::string::npos, "an FNO return address");

        const std::string::size_type query = address.find("?request=");
        ok &= Check(query != std::string::npos && address.size() > query + 13, "the request data");
        if (!ok) break;
        const std::string data = address.substr(query + 9);
        // The buffer of DecryptionAES_Export is released with this side's free().
        char* payload = DecryptionAES_Export(data.substr(0, 4).c_str(), data.substr(4).c_str());
        ok &= Check(payload != nullptr && std::string(payload).rfind("requestInfo:" + kLong + ",", 0) == 0,
                    "the payload");
        std::free(payload);
        address.assign(kLong);  // the DLL's buffer is reused, then released here
    }
    std::printf(ok ? "ok\n" : "not ok\n");
    return ok ? 0 : 1;
}
