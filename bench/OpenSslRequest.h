// What a user would write with OpenSSL instead of this library: the same FNO
// request address, built with the OpenSSL oracle of the tests (seal, open and
// digest text, support/OpenSslOracle.h). The benchmark measures the library
// against it.
#ifndef DIVOVIVAZEZO_BENCH_OPENSSLREQUEST_H
#define DIVOVIVAZEZO_BENCH_OPENSSLREQUEST_H

#include <string>

#include "support/OpenSslOracle.h"

// The FNO activation address of the library, built the plain OpenSSL way.
std::string OpenSslFnoRequest(const std::string& requestCode, const std::string& licenseCode,
                              const std::string& machineId, const std::string& productName);

#endif  // DIVOVIVAZEZO_BENCH_OPENSSLREQUEST_H
