#pragma once
// Localisation: every player-facing text is written in English and the English text is its own key.
// When created, loads the table of the device's language ("Language/<name>", one translation per line,
// line n for key n of the key table) and the English table as the fallback, and picks the font for the
// language's script.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"

class Language : public engine::ComponentOf<Language> {
  public:
    // Entry 0 for Latin scripts, entry 1 for the others (font names of the text renderer).
    std::array<std::string, 2> fonts;
    std::string font;
    bool isLatinFont = true;
    std::unordered_map<std::string, std::string> strings;     // device language
    std::unordered_map<std::string, std::string> engStrings;  // English
    std::vector<std::string> codes;                           // the key table, in line order

    Language();
    const char* TypeName() const override { return "Language"; }
    // Loads the device's language (Device::Language(), which --lang overrides).
    void Awake() override;

    // The device-language text, else the English text, else the empty string.
    std::string Get(const std::string& key) const;
    // A praise word ("AMAZING", "AWESOME", "PERFECT", "SUPER", "GOOD JOB") at random, translated.
    std::string GetGreeting() const;

    // Loads the tables for a system language name (what Awake does for the device's).
    void Load(const std::string& systemLanguage);
    // The language whose tables were loaded.
    const std::string& LanguageName() const { return language_; }

    // The key table: every player-facing English text, in the line order of the language files.
    static const std::vector<std::string>& Keys();
    // Languages written in a script other than Latin (they take fonts entry 1).
    static bool IsNonLatin(const std::string& systemLanguage);
    // The translations in a language file's text: key n -> the text after the first comma of line n,
    // trimmed. `bad` counts lines that give no translation (no comma, empty text, not UTF-8).
    static std::unordered_map<std::string, std::string> Parse(const std::string& text, int* bad = nullptr);

  private:
    std::string language_;
};
