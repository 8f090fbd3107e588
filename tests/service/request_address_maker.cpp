// Prints a request address made by the library's C builders, for the service's
// tests (which need addresses without depending on the shortcode tool):
//   request_address_maker bitanswer activation|return REQUEST-TEXT
//   request_address_maker fno activation|return REQUEST-CODE LICENSE-CODE MACHINE-ID PRODUCT-NAME
#include <cstdio>
#include <cstring>

#include "divovivazezo.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: request_address_maker bitanswer|fno activation|return VALUES...\n");
        return 2;
    }
    const int kind = std::strcmp(argv[2], "return") == 0 ? DVZ_RETURN : DVZ_ACTIVATION;
    char* address = nullptr;
    dvz_status status = DVZ_E_ARGUMENT;
    if (std::strcmp(argv[1], "bitanswer") == 0 && argc == 4) {
        status = dvz_bitanswer_address(argv[3], kind, &address);
    } else if (std::strcmp(argv[1], "fno") == 0 && argc == 7) {
        status = dvz_fno_address(argv[3], argv[4], argv[5], argv[6], kind, &address);
    }
    if (status != DVZ_OK) {
        std::fprintf(stderr, "request_address_maker: %s\n", dvz_status_text(status));
        return 1;
    }
    std::printf("%s\n", address);
    dvz_free(address);
    return 0;
}
