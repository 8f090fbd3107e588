// Reads the Rijndael known-answer file (tests/data/rijndael-vectors.txt): records of
// "[block=B key=K mode=M]" followed by KEY, IV (CBC and CFB only), PLAINTEXT and
// CIPHERTEXT lines in hex, separated by blank lines, with "#" comment lines.
#ifndef DIVOVIVAZEZO_TESTS_RIJNDAELVECTORS_H
#define DIVOVIVAZEZO_TESTS_RIJNDAELVECTORS_H

#include <string>
#include <vector>

struct RijndaelVector {
    int line = 0;         // line of the "[...]" header, for messages
    std::string comment;  // the comment lines just above the header, joined
    int blockSize = 0;    // bytes: 16, 24 or 32
    int keySize = 0;      // bytes: 16, 24 or 32
    std::string mode;     // "ECB", "CBC" or "CFB"
    std::vector<unsigned char> key;
    std::vector<unsigned char> iv;  // empty for ECB
    std::vector<unsigned char> plaintext;
    std::vector<unsigned char> ciphertext;
};

// Parses the whole file. Every record is checked for shape (all fields present
// once, lengths that agree with its header); on the first fault, returns false
// with a message naming the line, and `vectors` holds the records read before it.
bool ReadRijndaelVectors(const std::string& path, std::vector<RijndaelVector>* vectors, std::string* error);

#endif  // DIVOVIVAZEZO_TESTS_RIJNDAELVECTORS_H
