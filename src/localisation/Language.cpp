#include "localisation/Language.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Resources.h"
#include "engine/scene/World.h"
#include "engine/text/Text.h"

namespace {

// A language file is a few kilobytes; anything far larger is not one.
constexpr size_t kMaxFileBytes = 1 << 20;

}  // namespace

Language::Language() {
    fonts = {engine::kFontLatin, engine::kFontOther};
    font = fonts[0];
    codes = Keys();
}

namespace {

// The table of one language file; empty (with one log line) when the file is missing or broken.
// Only a few languages have texts: a device language without a file is told in an info line, while
// a missing English file is a broken installation and warned about.
std::unordered_map<std::string, std::string> LoadTable(const std::string& name) {
    const std::string path = "Language/" + name;
    if (!engine::Device::IsLanguageName(name)) {
        engine::LogWarn("language '" + name + "' is not a known language name; texts fall back to English");
        return {};
    }
    std::optional<std::string> text = engine::Resources::LoadText(path, {".txt"});
    if (!text) {
        if (name == "English")
            engine::LogWarn(path + ": no language file; texts are empty");
        else
            engine::LogInfo(path + ": no texts in this language; the English texts are shown");
        return {};
    }
    if (text->size() > kMaxFileBytes) {
        engine::LogWarn(path + ": " + std::to_string(text->size()) +
                        " bytes is too large for a language file; texts fall back to English");
        return {};
    }
    int bad = 0;
    auto table = Language::Parse(*text, &bad);
    if (bad > 0)
        engine::LogWarn(path + ": " + std::to_string(bad) + " of " + std::to_string(Language::Keys().size()) +
                        " texts missing or unreadable; those fall back to English");
    return table;
}

}  // namespace

void Language::Load(const std::string& systemLanguage) {
    language_ = systemLanguage;
    strings = systemLanguage == "English" ? std::unordered_map<std::string, std::string>{}
                                          : LoadTable(systemLanguage);
    engStrings = LoadTable("English");
    if (systemLanguage == "English") strings = engStrings;
    isLatinFont = !IsNonLatin(systemLanguage);
    font = fonts[isLatinFont ? 0 : 1];
}

void Language::Awake() {
    Load(engine::Device::Language());
}

std::string Language::Get(const std::string& key) const {
    if (auto it = strings.find(key); it != strings.end()) return it->second;
    if (auto it = engStrings.find(key); it != engStrings.end()) return it->second;
    return {};
}

std::string Language::GetGreeting() const {
    static const char* const greetings[] = {"AMAZING", "AWESOME", "PERFECT", "SUPER", "GOOD JOB"};
    // The game's seeded generator: the world this component lives in, else the running one.
    engine::Object* obj = operator->();
    engine::World* world = obj ? &obj->GetWorld() : engine::World::Current();
    int i = world ? world->GetRandom().Range(0, 4) : 0;
    return Get(greetings[i]);
}
