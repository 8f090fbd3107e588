/* A C client of DIvOvivaZezo.dll that includes no C library header at all, so
 * that it builds for any C runtime and ABI: with mingw-w64 against UCRT, and for
 * the MSVC ABI with clang and lld-link and no runtime but ucrtbase.dll. It calls
 * every function of the C interface and releases everything with dvz_free and
 * dvz_request_free, which must never make the heap complain.
 *   DVZ_CLIENT_OWN_ENTRY          the program's entry point is Start (no C runtime start-up)
 *   DVZ_CLIENT_FREE_WITH_OWN_FREE releases one text with the client's own free():
 *                                 the negative control, on which Wine must warn */
#include "divovivazezo.h"

typedef void* Handle;
__declspec(dllimport) Handle __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(Handle file, const void* bytes, unsigned long count,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

/* From the client's C runtime (UCRT). */
size_t strlen(const char* text);
int strncmp(const char* a, const char* b, size_t count);
void free(void* block);

static void Say(const char* text) {
    unsigned long written = 0;
    WriteFile(GetStdHandle((unsigned long)-11), text, (unsigned long)strlen(text), &written, 0);
}

static int failures = 0;

static void Expect(int condition, const char* what) {
    if (!condition) {
        Say("FAIL: ");
        Say(what);
        Say("\n");
        ++failures;
    }
}

static int Equal(const char* text, const char* expected) {
    return text != 0 && strlen(text) == strlen(expected) && strncmp(text, expected, strlen(expected)) == 0;
}

static int StartsWith(const char* text, const char* prefix) {
    return text != 0 && strncmp(text, prefix, strlen(prefix)) == 0;
}

static void Release(char* text) {
#ifdef DVZ_CLIENT_FREE_WITH_OWN_FREE
    free(text);
#else
    dvz_free(text);
#endif
}

static int RunClient(void) {
    char* address = 0;
    dvz_request* request = 0;

    Expect(Equal(dvz_version(), DVZ_CLIENT_VERSION), "dvz_version");
    Expect(StartsWith(dvz_service_address(), "https://"), "dvz_service_address");
    Expect(strlen(dvz_status_text(DVZ_E_AMBIGUOUS)) > 0, "dvz_status_text");
    Expect(Equal(dvz_status_text((dvz_status)16), "unknown status"), "dvz_status_text of no status");
    Expect(Equal(dvz_request_path(DVZ_FNO, DVZ_RETURN), "/Activation/FnoReturn"), "dvz_request_path");
    Expect(dvz_request_path(DVZ_FNO, 2) == 0, "dvz_request_path of no kind");

    Expect(dvz_bitanswer_address("REQ-0001 from a C client", DVZ_ACTIVATION, &address) == DVZ_OK,
           "dvz_bitanswer_address");
    Expect(dvz_open(address, &request) == DVZ_OK, "dvz_open of a Bitanswer address");
    Expect(dvz_request_backend(request) == DVZ_BITANSWER, "dvz_request_backend");
    Expect(dvz_request_kind(request) == DVZ_ACTIVATION, "dvz_request_kind");
    Expect(strlen(dvz_request_seed(request)) == 4, "dvz_request_seed");
    Expect(StartsWith(dvz_request_payload(request), "requestInfo:REQ-0001 from a C client,identifyCode:"),
           "dvz_request_payload");
    Expect(Equal(dvz_request_field(request, DVZ_FIELD_REQUEST_TEXT), "REQ-0001 from a C client"),
           "the request text");
    Expect(dvz_request_field(request, DVZ_FIELD_MACHINE_ID) == 0, "no machine id in a Bitanswer request");
    dvz_request_free(request);
    Release(address);

    Expect(dvz_fno_address("RC-1", "", "machine \"7\"", "Viewer Pro", DVZ_RETURN, &address) == DVZ_OK,
           "dvz_fno_address");
    Expect(dvz_open(address, &request) == DVZ_OK, "dvz_open of an FNO address");
    Expect(dvz_request_backend(request) == DVZ_FNO && dvz_request_kind(request) == DVZ_RETURN,
           "an FNO return");
    Expect(Equal(dvz_request_field(request, DVZ_FIELD_MACHINE_ID), "machine \"7\""), "the machine id");
    Expect(Equal(dvz_request_field(request, DVZ_FIELD_LICENSE_CODE), ""), "the empty licence code");
    dvz_request_free(request);
    dvz_free(address);

    Expect(dvz_fno_address("RC-1", "", "m", "p", DVZ_ACTIVATION, &address) == DVZ_E_EMPTY && address == 0,
           "an activation without licence code");
    Expect(dvz_open("no request here", &request) == DVZ_E_NOT_REQUEST && request == 0,
           "dvz_open of no request");
    dvz_free(0);
    dvz_request_free(0);

    Say(failures == 0 ? "ok\n" : "FAILED\n");
    return failures == 0 ? 0 : 1;
}

#ifdef DVZ_CLIENT_OWN_ENTRY
void Start(void) { ExitProcess((unsigned int)RunClient()); }
#else
int main(void) { return RunClient(); }
#endif
