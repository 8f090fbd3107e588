#include "BuildCommands.h"

#include <QRCodeHelper.h>
#include <divovivazezo.hpp>

#include "OperandText.h"
#include "RequestOutput.h"
#include "ToolError.h"

namespace {

QrCodeRequestType RequestType(const ToolOptions& options) {
    return options.returnRequest ? QrCodeReturn : QrCodeActive;
}

}  // namespace

namespace {

divovivazezo::Kind KindOf(const ToolOptions& options) {
    return options.returnRequest ? divovivazezo::Kind::Return : divovivazezo::Kind::Activation;
}

ToolError SealRefusal(const divovivazezo::Error& error, const ToolOptions& options) {
    if (error.Status() == DVZ_E_KEY) {
        return Failure("--seal-to '" + options.sealTo +
                       "' is not a public key to seal for (43 base64url characters, as shortcode keygen "
                       "prints them)");
    }
    if (error.Status() == DVZ_E_RANDOM)
        return Failure("cannot seal: the operating system's random source failed");
    return Failure(std::string("the library built no request from these values: ") + error.what());
}

}  // namespace

void RunBitanswer(const ToolOptions& options) {
    const std::string requestText = OperandText(options.operand);
    RefuseNulByte(requestText, "the request text");
    if (requestText.empty())
        throw Failure("the request text is empty, and an empty request builds no address");
    std::string address;
    if (!options.sealTo.empty()) {
        try {
            address = divovivazezo::SealedBitanswerAddress(options.sealTo, requestText, KindOf(options));
        } catch (const divovivazezo::Error& error) {
            throw SealRefusal(error, options);
        }
    } else {
        QRCodeHelper helper;
        address = helper.CreateBitanswerQRCodeData(requestText, RequestType(options));
        if (address.empty()) throw Failure("the library built no request from this request text");
    }
    ShowRequest(address, options.output);
}

void RunFno(const ToolOptions& options) {
    // The C builder is the strict one: it also refuses values whose payload could be
    // read more than one way, which `open` (and every service) would refuse later.
    std::string address;
    try {
        address =
            options.sealTo.empty()
                ? divovivazezo::FnoAddress(options.requestCode, options.licenseCode, options.machineId,
                                           options.productName, KindOf(options))
                : divovivazezo::SealedFnoAddress(options.sealTo, options.requestCode, options.licenseCode,
                                                 options.machineId, options.productName, KindOf(options));
    } catch (const divovivazezo::Error& error) {
        if (options.requestCode.empty())
            throw Failure("the request code is empty, and no request is built without one");
        if (error.Status() == DVZ_E_EMPTY) {
            throw Failure("the licence code is empty, and an activation needs one (a return does not)");
        }
        throw SealRefusal(error, options);
    }
    ShowRequest(address, options.output);
}
