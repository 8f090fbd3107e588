// What a user would write with OpenSSL and zlib instead of dvz_open, for a
// well-formed FNO request address: split off the seed and body, cut the key from
// the seed's digest text, decode the base64url body, decipher AES-128-CBC with its
// PKCS#7 check, cut the payload at its separators and check the identifyCode with
// zlib's crc32 of the request code and the licence code. The benchmark measures
// dvz_open against these steps.
#ifndef DIVOVIVAZEZO_BENCH_OPENSSLFNOOPENING_H
#define DIVOVIVAZEZO_BENCH_OPENSSLFNOOPENING_H

#include <optional>
#include <string>

struct OpenSslFnoFields {
    std::string requestCode;
    std::string licenseCode;
    std::string identifyCode;
    std::string machineId;
    std::string productName;
};

// nullopt when any step fails, the identifyCode included.
std::optional<OpenSslFnoFields> OpenSslOpenFnoAddress(const std::string& address);

// The last steps alone, on an opened payload: the fields cut at their separators
// and the identifyCode checked.
std::optional<OpenSslFnoFields> OpenSslReadFnoPayload(const std::string& payload);

#endif  // DIVOVIVAZEZO_BENCH_OPENSSLFNOOPENING_H
