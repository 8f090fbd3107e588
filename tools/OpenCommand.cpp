#include "OpenCommand.h"

#include <divovivazezo.hpp>

#include <iostream>

#include "KeyFiles.h"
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

std::string RefusalMessage(dvz_status status, const std::string& text) {
    std::string message = std::string("cannot open the request: ") + dvz_status_text(status);
    if (status == DVZ_E_PATH) {
        const std::string path = PathOf(text);
        message += path.empty() ? " (sealed request data opens only with its path: give the whole address)"
                                : " (the path is \"" + path + "\")";
    }
    if (status == DVZ_E_NO_KEY_RING) message += " (give the service's private key file with --key)";
    if (status == DVZ_E_UNKNOWN_KEY) message += " (none of the --key files holds it)";
    return message;
}

std::string DescribeRequest(const divovivazezo::OpenedRequest& request) {
    const std::string backend = request.backend == divovivazezo::Backend::Bitanswer ? "Bitanswer" : "FNO";
    if (!request.kind) {
        return "bare request data (no path names its kind) holding a " + backend + " payload, seed \"" +
               request.seed + "\"";
    }
    return backend + " " + std::string(divovivazezo::KindWord(*request.kind)) + " request" +
           (request.sealed ? ", sealed for key id " + request.keyId : ", seed \"" + request.seed + "\"");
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

    const std::optional<divovivazezo::KeyRing> keys =
        options.keyFiles.empty() ? std::nullopt
                                 : std::optional<divovivazezo::KeyRing>(ReadKeyFiles(options.keyFiles));
    divovivazezo::OpenResult opened = divovivazezo::TryOpen(text, keys ? &*keys : nullptr);
    if (!opened) throw Failure(RefusalMessage(opened.Status(), text));
    const divovivazezo::OpenedRequest& request = *opened.Request();

    Report(DescribeRequest(request));
    Report("identifyCode " + request.identifyCode.value_or("") + " fits the request text");
    // A payload holds whatever the request held, escape sequences too.
    std::cout << (StandardOutputIsTerminal() ? Escaped(request.payload) : request.payload) << '\n';
}
