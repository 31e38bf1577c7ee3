// libFuzzer target for remote values: any text is either a JSON object or ignored, and every getter
// answers for every key without failing; a key that is absent gives the default.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "services/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::SetLogSink([](engine::LogLevel, const std::string&) {}), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    RemoteConfig rc;
    rc.LoadText(text);
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object())
        for (const auto& [key, value] : parsed.items()) {
            (void)rc.Get(key, "");
            (void)rc.GetInt(key, 0);
            (void)rc.GetBool(key, false);
            (void)rc.GetFloat(key, 0);
        }
    if (!rc.Has("\x01-absent") && (rc.GetInt("\x01-absent", 7) != 7 || rc.Get("\x01-absent", "d") != "d"))
        __builtin_trap();
    // The same text as an override value.
    rc.SetText("k", text);
    (void)rc.GetInt("k", 0);
    (void)rc.GetFloat("k", 0);
    (void)rc.GetBool("k", false);
    if (rc.Get("k", "") != text) __builtin_trap();
    return 0;
}
