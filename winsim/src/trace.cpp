// Test-only call trace: with WINSIM_TRACE naming a host file, the calls that touch the registry, files,
// settings, packages and the clock append one line each, so a test can see which were made and in what
// order.
#include "machine.h"

#include <cstdio>
#include <cstdlib>

namespace winsim {

void TraceCall(const char* call, const std::string& detail) {
    const char* path = std::getenv("WINSIM_TRACE");
    if (!path || !*path) return;
    if (FILE* file = std::fopen(path, "ab")) {
        std::fprintf(file, "%s %s\n", call, detail.c_str());
        std::fclose(file);
    }
}

}  // namespace winsim
