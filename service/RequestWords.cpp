#include "RequestWords.h"

namespace divovivazezo::service {

const char* BackendWord(Backend backend) { return backend == Backend::Fno ? "fno" : "bitanswer"; }

const char* KindWord(Kind kind) { return kind == Kind::Return ? "return" : "activation"; }

std::string Description(const OpenedRequest& request) {
    std::string text = request.backend == Backend::Fno ? "FNO " : "Bitanswer ";
    text += KindWord(request.kind.value_or(Kind::Activation));
    text += " request";
    return text;
}

FieldNames NamesOf(std::string_view payloadKey) {
    static constexpr struct {
        std::string_view key;
        FieldNames names;
    } kNames[] = {
        {"requestInfo", {"Request text", "requestText"}}, {"requestCode", {"Request code", "requestCode"}},
        {"licenseCode", {"Licence code", "licenseCode"}}, {"machineId", {"Machine id", "machineId"}},
        {"productName", {"Product name", "productName"}}, {"identifyCode", {"Identify code", "identifyCode"}},
    };
    for (const auto& each : kNames) {
        if (each.key == payloadKey) return each.names;
    }
    return {payloadKey, payloadKey};
}

RequestRoute RequestRouteOf(std::string_view path) {
    for (const Backend backend : {Backend::Bitanswer, Backend::Fno}) {
        for (const Kind kind : {Kind::Activation, Kind::Return}) {
            if (RequestPath(backend, kind) == path) return {RequestPath(backend, kind), backend, kind};
        }
    }
    return {};
}

}  // namespace divovivazezo::service
