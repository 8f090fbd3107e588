#include "OpenCommand.h"

#include <iostream>

#include "EnvelopeOpening.h"
#include "IdentifyCodeCheck.h"
#include "Messages.h"
#include "OperandText.h"
#include "PayloadLayout.h"
#include "RequestParts.h"
#include "ToolError.h"

namespace {

const char* BackendName(Backend backend) { return backend == Backend::Bitanswer ? "Bitanswer" : "FNO"; }

}  // namespace

void RunOpen(const ToolOptions& options) {
    const std::string text = OperandText(options.operand);
    RefuseNulByte(text, "the address");
    const std::size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd != std::string::npos) {
        throw Failure("the text holds a line end at offset " + std::to_string(lineEnd) +
                      ": give one address or request data");
    }
    const RequestParts parts = SplitRequest(text);
    Report(DescribeRequest(parts) + ", seed \"" + parts.seed + "\"");

    const OpenedEnvelope opened = OpenEnvelope(parts.seed, parts.body);
    const std::string doesNotOpen = "the envelope does not open with the seed \"" + parts.seed +
                                    "\": the request data is damaged or incomplete";
    // An envelope that the builders sealed never opens to the empty text; the
    // library opens a damaged padding to it (and says so on std::cout).
    if (opened.payload.empty() || !opened.libraryOutput.empty()) throw Failure(doesNotOpen);

    // A wrong seed or a changed body mostly deciphers to noise that passes the
    // padding check; a body changed in its middle leaves a payload whose
    // identifyCode no longer fits its request text.
    const std::optional<PayloadReading> reading = ReadPayload(opened.payload);
    if (!reading) throw Failure(doesNotOpen);
    const std::string expected = ExpectedIdentifyCode(reading->requestText);
    if (reading->identifyCode != expected) {
        throw Failure("the payload is damaged: its identifyCode " + reading->identifyCode +
                      " is not the one of its request text (" + expected + ")");
    }
    if (parts.backend != Backend::Unknown && parts.backend != reading->backend) {
        Report(std::string("warning: the path names ") + BackendName(parts.backend) + ", but the payload is " +
               BackendName(reading->backend) + "'s");
    }
    Report("identifyCode " + expected + " fits the request text");
    // A payload holds whatever the request held, escape sequences too.
    std::cout << (StandardOutputIsTerminal() ? Escaped(opened.payload) : opened.payload) << '\n';
}
