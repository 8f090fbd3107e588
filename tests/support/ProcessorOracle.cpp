#include "support/ProcessorOracle.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "crypto/X86Paths.h"

namespace {

std::set<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> words;
    for (std::string word; in >> word;) words.insert(word);
    return words;
}

}  // namespace

std::optional<ExpectedProcessor> ExpectedProcessorPaths() {
    if (!DIVOVIVAZEZO_X86_PATHS)
        return ExpectedProcessor{{false, false, false}, "a build without the hardware paths"};
    if (const char* told = std::getenv("DIVOVIVAZEZO_TEST_CPU_HAS")) {
        const std::set<std::string> has = Words(told);
        return ExpectedProcessor{{has.count("aes") > 0, has.count("sha") > 0, has.count("pclmul") > 0},
                                 std::string("DIVOVIVAZEZO_TEST_CPU_HAS=") + told};
    }
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.compare(0, 5, "flags") != 0) continue;
        const std::set<std::string> flags = Words(line.substr(line.find(':') + 1));
        const bool sha = flags.count("sha_ni") > 0 && flags.count("ssse3") > 0 && flags.count("sse4_1") > 0;
        const bool pclmul = flags.count("pclmulqdq") > 0 && flags.count("ssse3") > 0;
        return ExpectedProcessor{{flags.count("aes") > 0, sha, pclmul}, "the flags of /proc/cpuinfo"};
    }
    return std::nullopt;
}
