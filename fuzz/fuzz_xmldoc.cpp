// libFuzzer target for TXmlDoc::LoadFile: every input is written to a scratch file, loaded,
// walked and edited; any failed check aborts so the fuzzer keeps the input.
#include "foundation/XmlDocRoundTrip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_xmldoc_" + std::to_string(getpid()) + ".xml";
    const std::string error = CheckXmlDocRoundTrip(std::string(reinterpret_cast<const char*>(data), size), path);
    if (!error.empty()) {
        std::fprintf(stderr, "check failed: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
