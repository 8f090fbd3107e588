// DIvOvivaZezo: QR-code texts for offline licence activation and return.
//
// A client builds the text of a QR code for a licence request with QRCodeHelper
// and can open a request envelope again with DecryptionAES_Export.
//
// std::string crosses this interface by value in both directions, so the client
// and the library must be built against one and the same C++ standard library and
// heap (on Windows: the same shared runtime DLLs).
#ifndef DIVOVIVAZEZO_QRCODEHELPER_H
#define DIVOVIVAZEZO_QRCODEHELPER_H

#include <string>

// The export macro DIVOVIVAZEZO_API, shared with the C interface.
#include "divovivazezo.h"

// The fixed underlying type lets callers pass any int (2, -1, ...) safely; every
// value other than QrCodeReturn asks for an activation.
enum QrCodeRequestType : int {
    QrCodeActive = 0,
    QrCodeReturn = 1,
};

// While the library itself is compiled (DIVOVIVAZEZO_BUILDING) it defines the
// exported class, whatever compiler builds it and whatever its users define.
#if (defined(_MSC_VER) || defined(DIVOVIVAZEZO_CLASS_OVER_C)) && !defined(DIVOVIVAZEZO_BUILDING)
// The same class for a client of another compiler (MSVC) or another standard
// library: its members are inline, compiled by the client, and call the C
// interface of divovivazezo.h, so that only C names cross into the library. The
// results are those of the exported class, except that FNO values which the C
// builders refuse as ambiguous give the empty text. Release the buffer of
// DecryptionAES_Export with dvz_free here: the client's free() may belong to
// another C runtime than the library's.
#include <exception>
#include <initializer_list>

class QRCodeHelper {
public:
    QRCodeHelper() = default;
    QRCodeHelper(const QRCodeHelper& other) = default;
    ~QRCodeHelper() = default;

    // Kept for compatibility: the library writes no log, and the call changes nothing.
    void SetLoggerPath(std::string path) { std::string().swap(path); }

    std::string CreateBitanswerQRCodeData(std::string requestInfo, QrCodeRequestType requestType) {
        if (requestInfo.find('\0') != std::string::npos) return std::string();
        char* address = nullptr;
        dvz_bitanswer_address(requestInfo.c_str(), Kind(requestType), &address);
        return Take(address);
    }

    std::string CreateFnoQRCodeData(std::string requestCode, std::string licenseCode, std::string machineId,
                                    std::string productName, QrCodeRequestType requestType) {
        for (const std::string* value : {&requestCode, &licenseCode, &machineId, &productName}) {
            if (value->find('\0') != std::string::npos) return std::string();
        }
        char* address = nullptr;
        dvz_fno_address(requestCode.c_str(), licenseCode.c_str(), machineId.c_str(), productName.c_str(),
                        Kind(requestType), &address);
        return Take(address);
    }

    QRCodeHelper& operator=(const QRCodeHelper&) = delete;

private:
    // Every kind other than QrCodeReturn asks for an activation.
    static int Kind(QrCodeRequestType requestType) {
        return requestType == QrCodeReturn ? DVZ_RETURN : DVZ_ACTIVATION;
    }

    // The library's text (none after a refusal) as a std::string, released with
    // dvz_free; like the exported class, a standard exception gives the empty text.
    static std::string Take(char* address) {
        std::string result;
        try {
            if (address != nullptr) result = address;
        } catch (const std::exception&) {
            result.clear();
        }
        dvz_free(address);
        return result;
    }
};
#else
class DIVOVIVAZEZO_API QRCodeHelper {
public:
    QRCodeHelper();
    QRCodeHelper(const QRCodeHelper& other);
    ~QRCodeHelper();

    // Kept for compatibility: the library writes no log, and the call changes nothing.
    void SetLoggerPath(std::string path);

    // The QR-code text (a request address) for a Bitanswer request text, or an
    // empty text when no request could be built (for instance an empty request).
    std::string CreateBitanswerQRCodeData(std::string requestInfo, QrCodeRequestType requestType);

    // The QR-code text for an FNO request, or an empty text when no request could
    // be built: the request code must not be empty, nor the licence code of an
    // activation.
    std::string CreateFnoQRCodeData(std::string requestCode, std::string licenseCode, std::string machineId,
                                    std::string productName, QrCodeRequestType requestType);

    QRCodeHelper& operator=(const QRCodeHelper&) = delete;

private:
    friend struct QRCodeHelperInternals;  // the library's own tests

    std::string CreateBitanswerJsonData(std::string requestInfo, int identifyCode);
    std::string CreateFNOJsonData(std::string requestCode, std::string licenseCode, int identifyCode,
                                  std::string machineId, std::string productName);
    std::string Randstr(int count);

    std::string loggerPath;
};
#endif

// Opens an envelope body (the request data less its seed) sealed under `seed`.
// Returns a buffer holding the payload as a NUL-terminated text; the caller owns it
// and releases it with free() from the same C runtime as the library's. The buffer
// holds at least 2048 bytes, and the payload's length + 1 when that is more; only
// the payload and its NUL are written. A damaged padding gives the empty text (and
// a message on standard output). Returns a null pointer when either argument is
// null or memory runs out.
extern "C" DIVOVIVAZEZO_API char* DecryptionAES_Export(const char* seed, const char* cipherText);

#endif  // DIVOVIVAZEZO_QRCODEHELPER_H
