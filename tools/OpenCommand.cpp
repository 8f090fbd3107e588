#include "OpenCommand.h"

#include <divovivazezo.h>

#include <iostream>
#include <memory>

#include "Messages.h"
#include "OperandText.h"
#include "ToolError.h"

namespace {

struct FreeRequest {
    void operator()(dvz_request* request) const { dvz_request_free(request); }
};
using OpenedRequest = std::unique_ptr<dvz_request, FreeRequest>;

// The path of an address as given, for a message about it.
std::string PathOf(const std::string& address) {
    const std::size_t scheme = address.find("://");
    const std::size_t start = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos) return {};
    const std::size_t end = address.find_first_of("?#", start);
    return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string RefusalMessage(dvz_status status, const std::string& text) {
    std::string message = std::string("cannot open the request: ") + dvz_status_text(status);
    if (status == DVZ_E_PATH) message += " (the path is \"" + PathOf(text) + "\")";
    return message;
}

std::string DescribeRequest(const dvz_request* request) {
    const std::string backend = dvz_request_backend(request) == DVZ_BITANSWER ? "Bitanswer" : "FNO";
    switch (dvz_request_kind(request)) {
        case DVZ_ACTIVATION:
            return backend + " activation request";
        case DVZ_RETURN:
            return backend + " return request";
        default:
            return "bare request data (no path names its kind) holding a " + backend + " payload";
    }
}

}  // namespace

void RunOpen(const ToolOptions& options) {
    const std::string text = OperandText(options.operand);
    RefuseNulByte(text, "the address");
    const std::size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd != std::string::npos) {
        throw Failure("the text holds a line end at offset " + std::to_string(lineEnd) +
                      ": give one address or request data");
    }

    dvz_request* opened = nullptr;
    const dvz_status status = dvz_open(text.c_str(), &opened);
    const OpenedRequest request(opened);
    if (status != DVZ_OK) throw Failure(RefusalMessage(status, text));

    Report(DescribeRequest(request.get()) + ", seed \"" + dvz_request_seed(request.get()) + "\"");
    Report(std::string("identifyCode ") + dvz_request_field(request.get(), DVZ_FIELD_IDENTIFY_CODE) +
           " fits the request text");
    // A payload holds whatever the request held, escape sequences too.
    const std::string payload = dvz_request_payload(request.get());
    std::cout << (StandardOutputIsTerminal() ? Escaped(payload) : payload) << '\n';
}
