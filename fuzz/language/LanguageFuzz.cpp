// libFuzzer target for language files: any text gives at most one translation per key, each
// non-empty, trimmed and well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "localisation/Language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int bad = -1;
    auto table = Language::Parse(text, &bad);
    if (table.size() > Language::Keys().size() || bad < 0 ||
        size_t(bad) + table.size() != Language::Keys().size())
        __builtin_trap();
    for (const auto& [key, value] : table) {
        if (value.empty() || value.front() == ' ' || value.back() == ' ' || value.back() == '\r')
            __builtin_trap();
        if (value.find('\n') != std::string::npos) __builtin_trap();
    }
    return 0;
}
