#include "BuildCommands.h"

#include <QRCodeHelper.h>
#include <divovivazezo.h>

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
    char* built = nullptr;
    const dvz_status status = dvz_fno_address(options.requestCode.c_str(), options.licenseCode.c_str(),
                                              options.machineId.c_str(), options.productName.c_str(),
                                              options.returnRequest ? DVZ_RETURN : DVZ_ACTIVATION, &built);
    if (status != DVZ_OK) {
        if (options.requestCode.empty())
            throw Failure("the request code is empty, and no request is built without one");
        if (status == DVZ_E_EMPTY) {
            throw Failure("the licence code is empty, and an activation needs one (a return does not)");
        }
        throw Failure(std::string("the library built no request from these values: ") +
                      dvz_status_text(status));
    }
    std::string address;
    try {
        address = built;
    } catch (...) {
        dvz_free(built);
        throw;
    }
    dvz_free(built);
    ShowRequest(address, options.output);
}
