// Owning wrappers over what the C interface hands out, for the tests.
#ifndef DIVOVIVAZEZO_TESTS_CINTERFACETESTSUPPORT_H
#define DIVOVIVAZEZO_TESTS_CINTERFACETESTSUPPORT_H

#include <memory>
#include <string>

#include "divovivazezo.h"

struct DvzFree {
    void operator()(char* p) const { dvz_free(p); }
    void operator()(dvz_request* r) const { dvz_request_free(r); }
};
using DvzText = std::unique_ptr<char, DvzFree>;
using DvzRequest = std::unique_ptr<dvz_request, DvzFree>;

// A kind value that names no kind: the one past the last kind.
constexpr int kNoKind = DVZ_RETURN + 1;

struct BuiltAddress {
    dvz_status status;
    std::string address;  // empty unless DVZ_OK
};

inline BuiltAddress BuildBitanswer(const std::string& text, int kind) {
    char* address = reinterpret_cast<char*>(1);
    const dvz_status status = dvz_bitanswer_address(text.c_str(), kind, &address);
    const DvzText owned(address);
    return {status, owned ? std::string(owned.get()) : std::string()};
}

inline BuiltAddress BuildFno(const std::string& requestCode, const std::string& licenseCode,
                             const std::string& machineId, const std::string& productName, int kind) {
    char* address = reinterpret_cast<char*>(1);
    const dvz_status status = dvz_fno_address(requestCode.c_str(), licenseCode.c_str(), machineId.c_str(),
                                              productName.c_str(), kind, &address);
    const DvzText owned(address);
    return {status, owned ? std::string(owned.get()) : std::string()};
}

struct OpenResult {
    dvz_status status;
    DvzRequest request;
};

inline OpenResult Open(const std::string& text) {
    dvz_request* request = reinterpret_cast<dvz_request*>(1);
    const dvz_status status = dvz_open(text.c_str(), &request);
    return {status, DvzRequest(request)};
}

// A field as a std::string, or "(absent)" for a field of the other layout.
inline std::string FieldOf(const dvz_request* request, dvz_field field) {
    const char* value = dvz_request_field(request, field);
    return value == nullptr ? "(absent)" : value;
}

#endif  // DIVOVIVAZEZO_TESTS_CINTERFACETESTSUPPORT_H
