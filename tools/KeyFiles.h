// The private key files of sealed requests: `shortcode keygen` writes one, and
// `shortcode open --key` reads them into a key ring.
#ifndef SHORTCODE_KEYFILES_H
#define SHORTCODE_KEYFILES_H

#include <divovivazezo.hpp>

#include <string>
#include <vector>

#include "ToolOptions.h"

// Makes a key pair, writes the private key text and a line end to a new file at
// `path` with mode 0600 (only once complete, and never over an existing file),
// and returns the public key text. Throws a Failure naming the cause.
std::string WriteNewKeyFile(const std::string& path);

// `shortcode keygen FILE`: WriteNewKeyFile, then the public key text on standard
// output and its key id on standard error.
void RunKeygen(const ToolOptions& options);

// A key ring of the private keys in the files (each one private key text,
// perhaps followed by one line end). The texts are wiped once read. Throws a
// Failure naming the file at fault.
divovivazezo::KeyRing ReadKeyFiles(const std::vector<std::string>& paths);

#endif  // SHORTCODE_KEYFILES_H
