#include "BuildCommands.h"

#include <QRCodeHelper.h>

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
        throw Failure(requestText.empty() ? "the request text is empty, and an empty request builds no address"
                                          : "the library built no request from this request text");
    }
    ShowRequest(address, options.output);
}

void RunFno(const ToolOptions& options) {
    QRCodeHelper helper;
    const std::string address = helper.CreateFnoQRCodeData(*options.requestCode, *options.licenseCode,
                                                           *options.machineId, *options.productName,
                                                           RequestType(options));
    if (address.empty()) {
        if (options.requestCode->empty()) throw Failure("the request code is empty, and no request is built without one");
        if (options.licenseCode->empty() && !options.returnRequest) {
            throw Failure("the licence code is empty, and an activation needs one (a return does not)");
        }
        throw Failure("the library built no request from these values");
    }
    ShowRequest(address, options.output);
}
