// A C++ client of the header-only classes over the C interface (divovivazezo.hpp),
// built from a release package alone: it builds a Bitanswer activation request and
// opens it again, and prints both as clients/c-client.c does.
#include <divovivazezo.hpp>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string requestText = argc > 1 ? argv[1] : "example-bitanswer-request";
    try {
        const std::string address =
            divovivazezo::BitanswerAddress(requestText, divovivazezo::Kind::Activation);
        std::cout << "QR code text: " << address << "\n";
        const divovivazezo::OpenedRequest opened = divovivazezo::Open(address);
        std::cout << "payload: " << opened.payload << "\n";
        std::cout << "library: " << divovivazezo::Version() << "\n";
    } catch (const divovivazezo::Error& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
