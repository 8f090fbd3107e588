/* A C client of DIvOvivaZezo: builds an FNO activation request, opens it again
 * as a service would, and releases everything through the library.
 *   cmake -S examples/c -B build-c-example -DCMAKE_PREFIX_PATH=/where/it/is/installed
 *   cmake --build build-c-example && build-c-example/request_client "REQUEST CODE"
 * or: cc -std=c99 request_client.c $(pkg-config --cflags --libs DIvOvivaZezo) */
#include <divovivazezo.h>
#include <stdio.h>

int main(int argc, char** argv) {
    const char* request_code = argc > 1 ? argv[1] : "RC-0001";
    char* address = NULL;
    dvz_request* request = NULL;
    dvz_status status =
        dvz_fno_address(request_code, "LIC-0002", "machine-7", "Viewer Pro", DVZ_ACTIVATION, &address);
    if (status != DVZ_OK) {
        fprintf(stderr, "request_client: %s\n", dvz_status_text(status));
        return 1;
    }
    printf("library %s, QR code text: %s\n", dvz_version(), address);

    status = dvz_open(address, &request);
    if (status != DVZ_OK) {
        fprintf(stderr, "request_client: %s\n", dvz_status_text(status));
        dvz_free(address);
        return 1;
    }
    printf("request code: %s\n", dvz_request_field(request, DVZ_FIELD_REQUEST_CODE));
    printf("payload: %s\n", dvz_request_payload(request));
    dvz_request_free(request);
    dvz_free(address);
    return 0;
}
