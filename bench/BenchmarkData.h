// Inputs shared by the benchmarks: fixed pseudo-random bytes and request
// arguments of realistic sizes.
#ifndef DIVOVIVAZEZO_BENCH_BENCHMARKDATA_H
#define DIVOVIVAZEZO_BENCH_BENCHMARKDATA_H

#include <cstddef>
#include <string>
#include <vector>

#include "support/AddressParts.h"

std::vector<unsigned char> PseudoRandomBytes(std::size_t count);

// `count` characters of base64 text, like the request codes of a licensing back end.
std::string RequestCodeText(std::size_t count);

// One FNO activation: a request code of about 1.5 KB, a licence code of 29
// characters, a machine id of 40 and a product name of 20.
struct FnoArguments {
    std::string requestCode = RequestCodeText(1536);
    std::string licenseCode = "7Q2KD-XM4RT-9BWPH-LJ8CN-3VFGY";
    std::string machineId = "4c4c4544-0051-3510-8047-b4c04f4e3532abcd";
    std::string productName = "Example Studio 2024";
};

// An FNO activation address whose payload is `bytes` bytes long, or one more (at
// least 200), nearly all of them request code. The empty text when the library builds none.
std::string FnoAddressOfPayload(std::size_t bytes);

// The pieces of a request address (support/AddressParts.h), all empty when it is
// no request address.
AddressParts SplitRequestAddress(const std::string& address);

#endif  // DIVOVIVAZEZO_BENCH_BENCHMARKDATA_H
