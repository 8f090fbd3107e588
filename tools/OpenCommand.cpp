#include "OpenCommand.h"

#include <divovivazezo.hpp>

#include <iostream>

#include "Messages.h"
#include "OperandText.h"
#include "ToolError.h"

namespace {

// The path of an address as given, for a message about it.
std::string PathOf(const std::string& address) {
    const std::size_t scheme = address.find("://");
    const std::size_t start = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos) return {};
    const std::size_t end = address.find_first_of("?#", start);
    return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string RefusalMessage(const divovivazezo::Error& error, const std::string& text) {
    std::string message = std::string("cannot open the request: ") + error.what();
    if (error.Status() == DVZ_E_PATH) message += " (the path is \"" + PathOf(text) + "\")";
    return message;
}

std::string DescribeRequest(const divovivazezo::OpenedRequest& request) {
    const std::string backend = request.backend == divovivazezo::Backend::Bitanswer ? "Bitanswer" : "FNO";
    if (!request.kind) return "bare request data (no path names its kind) holding a " + backend + " payload";
    return backend +
           (*request.kind == divovivazezo::Kind::Return ? " return request" : " activation request");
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

    divovivazezo::OpenedRequest request;
    try {
        request = divovivazezo::Open(text);
    } catch (const divovivazezo::Error& error) {
        throw Failure(RefusalMessage(error, text));
    }

    Report(DescribeRequest(request) + ", seed \"" + request.seed + "\"");
    Report("identifyCode " + request.identifyCode.value_or("") + " fits the request text");
    // A payload holds whatever the request held, escape sequences too.
    std::cout << (StandardOutputIsTerminal() ? Escaped(request.payload) : request.payload) << '\n';
}
