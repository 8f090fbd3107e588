// Prints a request address made by the library's C builders, for the service's
// tests (which need addresses without depending on the shortcode tool):
//   request_address_maker [--seal-to PUBLIC-KEY] bitanswer activation|return REQUEST-TEXT
//   request_address_maker [--seal-to PUBLIC-KEY] fno activation|return REQUEST-CODE LICENSE-CODE MACHINE-ID
//   PRODUCT-NAME request_address_maker keygen     (a new private key text, then its public key text)
#include <cstdio>
#include <cstring>

#include "divovivazezo.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "keygen") == 0) {
        char* privateKey = nullptr;
        char* publicKey = nullptr;
        const dvz_status status = dvz_generate_key_pair(&privateKey, &publicKey);
        if (status != DVZ_OK) {
            std::fprintf(stderr, "request_address_maker: %s\n", dvz_status_text(status));
            return 1;
        }
        std::printf("%s\n%s\n", privateKey, publicKey);
        dvz_free_secret(privateKey);
        dvz_free(publicKey);
        return 0;
    }
    const char* sealTo = nullptr;
    if (argc >= 3 && std::strcmp(argv[1], "--seal-to") == 0) {
        sealTo = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: request_address_maker [--seal-to KEY] bitanswer|fno activation|return VALUES...\n");
        return 2;
    }
    const int kind = std::strcmp(argv[2], "return") == 0 ? DVZ_RETURN : DVZ_ACTIVATION;
    char* address = nullptr;
    dvz_status status = DVZ_E_ARGUMENT;
    if (std::strcmp(argv[1], "bitanswer") == 0 && argc == 4) {
        status = sealTo != nullptr ? dvz_bitanswer_sealed_address(sealTo, argv[3], kind, &address)
                                   : dvz_bitanswer_address(argv[3], kind, &address);
    } else if (std::strcmp(argv[1], "fno") == 0 && argc == 7) {
        status = sealTo != nullptr
                     ? dvz_fno_sealed_address(sealTo, argv[3], argv[4], argv[5], argv[6], kind, &address)
                     : dvz_fno_address(argv[3], argv[4], argv[5], argv[6], kind, &address);
    }
    if (status != DVZ_OK) {
        std::fprintf(stderr, "request_address_maker: %s\n", dvz_status_text(status));
        return 1;
    }
    std::printf("%s\n", address);
    dvz_free(address);
    return 0;
}
