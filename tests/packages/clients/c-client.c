/* A C client of DIvOvivaZezo, built from a release package alone: it builds a
 * Bitanswer activation request through the C interface and opens it again, and
 * prints both in the form of examples/activation_client. The request text is the
 * first argument where there is a C runtime to give it.
 *
 * Built against the Debian package with pkg-config; from the Windows SDK zip by
 * mingw-w64 against lib/DIvOvivaZezo.dll.a, and for the MSVC ABI (clang
 * --target=x86_64-pc-windows-msvc, lld-link) against lib/DIvOvivaZezo.lib with
 * CLIENT_WITHOUT_CRT, where no C runtime is at hand: then it writes through kernel32
 * alone and takes the text from CLIENT_REQUEST_TEXT. */
#include <divovivazezo.h>

#ifdef CLIENT_WITHOUT_CRT
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int status);

static void Print(const char* text) {
    unsigned long size = 0;
    unsigned long written = 0;
    while (text[size] != '\0') ++size;
    WriteFile(GetStdHandle((unsigned long)-11 /* STD_OUTPUT_HANDLE */), text, size, &written, 0);
}
#else
#include <stdio.h>

static void Print(const char* text) { fputs(text, stdout); }
#endif

static void PrintLine(const char* label, const char* text) {
    Print(label);
    Print(text);
    Print("\n");
}

static int Run(const char* requestText) {
    char* address = 0;
    dvz_request* request = 0;
    dvz_status status = dvz_bitanswer_address(requestText, DVZ_ACTIVATION, &address);
    if (status != DVZ_OK) {
        PrintLine("dvz_bitanswer_address: ", dvz_status_text(status));
        return 1;
    }
    PrintLine("QR code text: ", address);
    status = dvz_open(address, &request);
    dvz_free(address);
    if (status != DVZ_OK) {
        PrintLine("dvz_open: ", dvz_status_text(status));
        return 1;
    }
    PrintLine("payload: ", dvz_request_payload(request));
    PrintLine("library: ", dvz_version());
    dvz_request_free(request);
    return 0;
}

#ifdef CLIENT_WITHOUT_CRT
void ClientEntry(void) { ExitProcess((unsigned int)Run(CLIENT_REQUEST_TEXT)); }
#else
int main(int argc, char** argv) { return Run(argc > 1 ? argv[1] : "example-bitanswer-request"); }
#endif
