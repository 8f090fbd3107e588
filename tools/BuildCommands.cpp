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

void RunBitanswer(const ToolOptions& options) {
    const std::string requestText = OperandText(options.operand);
    RefuseNulByte(requestText, "the request text");
    QRCodeHelper helper;
    const std::string address = helper.CreateBitanswerQRCodeData(requestText, RequestType(options));
    if (address.empty()) {
        throw Failure(requestText.empty()
                          ? "the request text is empty, and an empty request builds no address"
                          : "the library built no request from this request text");
    }
    ShowRequest(address, options.output);
}

void RunFno(const ToolOptions& options) {
    // The C builder is the strict one: it also refuses values whose payload could be
    // read more than one way, which `open` (and every service) would refuse later.
    std::string address;
    try {
        address = divovivazezo::FnoAddress(
            options.requestCode, options.licenseCode, options.machineId, options.productName,
            options.returnRequest ? divovivazezo::Kind::Return : divovivazezo::Kind::Activation);
    } catch (const divovivazezo::Error& error) {
        if (options.requestCode.empty())
            throw Failure("the request code is empty, and no request is built without one");
        if (error.Status() == DVZ_E_EMPTY) {
            throw Failure("the licence code is empty, and an activation needs one (a return does not)");
        }
        throw Failure(std::string("the library built no request from these values: ") + error.what());
    }
    ShowRequest(address, options.output);
}
