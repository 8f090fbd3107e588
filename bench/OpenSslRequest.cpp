#include "OpenSslRequest.h"

#include <cstdlib>
#include <ctime>

#include "shortcode/IdentifyCode.h"
#include "shortcode/RequestAddress.h"

using divovivazezo::request::IdentifyCode;
using divovivazezo::request::ServiceBaseAddress;

namespace {

// srand from the clock, then a case draw and a letter draw per letter.
std::string DrawSeed() {
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    std::string seed;
    for (int i = 0; i < 4; ++i) {
        const int caseDraw = std::rand();
        const int letterDraw = std::rand();
        seed += static_cast<char>(((caseDraw % 3 == 1) ? 'a' : 'A') + letterDraw % 26);
    }
    return seed;
}

}  // namespace

std::string OpenSslFnoRequest(const std::string& requestCode, const std::string& licenseCode,
                              const std::string& machineId, const std::string& productName) {
    const std::string seed = DrawSeed();
    const int identifyCode = IdentifyCode(requestCode + licenseCode);
    const std::string payload = "{\"requestCode\": \"" + requestCode + "\",\"licenseCode\": \"" +
                                licenseCode + "\",\"identifyCode\": \"" + std::to_string(identifyCode) +
                                "\",\"machineId\": \"" + machineId + "\",\"productName\": \"" + productName +
                                "\"}";
    return std::string(ServiceBaseAddress()) + "/Activation/FnoActive?request=" + seed +
           OpenSslSeal(seed, payload);
}
