/*
 * Answers questions about the machine the program runs on and opens links. Language, display size
 * and link opener each have a replacement value that is consulted before the system. Without one,
 * the language comes from SDL's preferred locales and then the environment, each mapped to a name
 * by LanguageFromLocale. The identifier is read from the data directory, or made and written there
 * on first need.
 */
#include "engine/platform/Device.h"

#include <SDL.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Display.h"
#include "engine/platform/Storage.h"

namespace engine {

namespace {

// The table is searched by code for a locale and by name in IsLanguageName, so several codes may
// share a name, as "he" and "iw" do. Chinese is not in it because its name depends on script or
// region.
struct LangCode {
    const char* code;
    const char* name;
};
// ISO 639-1 codes to the platform's language names.
constexpr LangCode kLanguages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},     {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},    {"cs", "Czech"},         {"da", "Danish"},
    {"nl", "Dutch"},         {"en", "English"},    {"et", "Estonian"},      {"fo", "Faroese"},
    {"fi", "Finnish"},       {"fr", "French"},     {"de", "German"},        {"el", "Greek"},
    {"he", "Hebrew"},        {"iw", "Hebrew"},     {"hu", "Hungarian"},     {"is", "Icelandic"},
    {"id", "Indonesian"},    {"in", "Indonesian"}, {"it", "Italian"},       {"ja", "Japanese"},
    {"ko", "Korean"},        {"lv", "Latvian"},    {"lt", "Lithuanian"},    {"nb", "Norwegian"},
    {"nn", "Norwegian"},     {"no", "Norwegian"},  {"pl", "Polish"},        {"pt", "Portuguese"},
    {"ro", "Romanian"},      {"ru", "Russian"},    {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"},
    {"hr", "SerboCroatian"}, {"sk", "Slovak"},     {"sl", "Slovenian"},     {"es", "Spanish"},
    {"sv", "Swedish"},       {"th", "Thai"},       {"tr", "Turkish"},       {"uk", "Ukrainian"},
    {"vi", "Vietnamese"},    {"hi", "Hindi"},      {"fa", "Farsi"},
};
// Names accepted besides the table's. LanguageFromLocale returns all of these except plain
// "Chinese".
constexpr const char* kExtraNames[] = {"ChineseSimplified", "ChineseTraditional", "Chinese", "Unknown"};

// A static inside a function is built on first use, so it can be set or read at any point of
// start-up. The returned reference serves both reading and writing.
std::string& LangOverride() {
    static std::string s;
    return s;
}
DisplaySize& DisplayOverride() {
    static DisplaySize d;
    return d;
}
Device::Opener& OpenerFn() {
    static Device::Opener fn;
    return fn;
}

std::string Lower(std::string s) {
    // The unsigned char matters: std::tolower is undefined for negative values, which bytes above
    // 127 can be as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace

// Reduces the locale to a language and a rest: "pt_BR.UTF-8" becomes "pt_br", then "pt" and "br",
// and gives "Portuguese". Both "-" and "_" separate the parts.
std::string Device::LanguageFromLocale(const std::string& localeIn) {
    std::string locale = Lower(localeIn);
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::replace(locale.begin(), locale.end(), '-', '_');
    std::string lang = locale.substr(0, locale.find('_'));
    std::string rest = locale.find('_') == std::string::npos ? "" : locale.substr(locale.find('_') + 1);
    // The script may stand anywhere in the rest, but a region must be all of it: "zh-Hant-HK" and
    // "zh_TW" are traditional, while "zh-Hans-HK" and plain "zh" are simplified.
    if (lang == "zh") {
        // Traditional for Taiwan, Hong Kong, Macau or an explicit Hant script.
        if (rest.find("hant") != std::string::npos || rest == "tw" || rest == "hk" || rest == "mo")
            return "ChineseTraditional";
        return "ChineseSimplified";
    }
    // Whole codes are compared, so a three-letter code such as "fil" is not taken for "fi".
    for (const auto& l : kLanguages)
        if (lang == l.code) return l.name;
    return "Unknown";
}

// The comparison is case-sensitive: "English" is known, "english" is not.
bool Device::IsLanguageName(const std::string& name) {
    for (const auto& l : kLanguages)
        if (name == l.name) return true;
    for (const char* n : kExtraNames)
        if (name == n) return true;
    return false;
}

void Device::SetLanguageOverride(const std::string& name) {
    LangOverride() = name;
}

namespace {
// The "C" and "POSIX" locales ("C.UTF-8" too) name no language: the system's own texts are English.
bool IsNeutralLocale(const std::string& locale) {
    // The encoding is cut off first, so "C.UTF-8" is seen as "C" and a bare ".UTF-8" as empty.
    const std::string base = locale.substr(0, locale.find_first_of(".@"));
    return base.empty() || base == "C" || base == "POSIX";
}
}  // namespace

std::string Device::Language() {
    if (!LangOverride().empty()) return LangOverride();
    // The user's languages in order of preference; the first that names a language decides, one
    // whose language has no name here gives "Unknown", and none at all (a C locale) English.
    std::vector<std::string> preferred;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // SDL ends the list with an entry whose language is null. The strings are copied because
        // the list is freed straight after.
        for (SDL_Locale* l = locales; l->language; ++l)
            preferred.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : ""));
        SDL_free(locales);
    }
    // These come after SDL's locales, so they matter only when none of those yields a name.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) preferred.emplace_back(v);
    bool unnamed = false;
    // An unnamed language does not end the search: with "C", "xx_YY" and "tr_TR", the first is
    // skipped, the second only sets the flag and the third gives "Turkish".
    for (const std::string& loc : preferred) {
        if (IsNeutralLocale(loc)) continue;
        std::string name = LanguageFromLocale(loc);
        if (name != "Unknown") return name;
        unnamed = true;
    }
    return unnamed ? "Unknown" : "English";
}

std::string Device::Identifier() {
    // Made once per run: kept in the data directory, or only for this run when it cannot be written.
    static std::string madePath, made;
    std::string path = DataDir() + "/device-id";
    // Only a file of exactly 32 bytes counts; otherwise a new identifier is made and written over
    // it.
    if (auto bytes = ReadFile(path, 32); bytes && bytes->size() == 32)
        return std::string(bytes->begin(), bytes->end());
    // Reached when the file could not be read back. The same path gets the same identifier again
    // during this run; a changed data directory gets a new one.
    if (path == madePath) return made;
    std::random_device rd;
    std::ostringstream id;
    // Four 32-bit numbers of eight hex digits each make the 32 characters that the read above
    // expects. Zero padding keeps the length fixed, and buf has one more byte for the terminator.
    for (int i = 0; i < 4; ++i) {
        char buf[9];
        std::snprintf(buf, sizeof buf, "%08x", rd());
        id << buf;
    }
    std::string s = id.str();
    // Remembered before the write, so a failed write still leaves later calls with the same
    // answer.
    madePath = path;
    made = s;
    std::string error;
    if (!WriteFileAtomic(path, std::vector<uint8_t>(s.begin(), s.end()), &error))
        LogWarn("device identifier not kept: " + error);
    return s;
}

std::string Device::OperatingSystem() {
    struct utsname u {};
    // If uname fails, the platform's name alone is returned, without release or machine.
    if (uname(&u) != 0) return SDL_GetPlatform();
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

DisplaySize Device::Display() {
    // Only the width is tested, so SetDisplay with a width of 0 goes back to the render size.
    if (DisplayOverride().width > 0) return DisplayOverride();
    // The game measures the pointer in render pixels, so its screen is the render size.
    return {Display::Width(), Display::Height()};
}

void Device::SetDisplay(DisplaySize size) {
    DisplayOverride() = size;
}

bool Device::OpenURL(const std::string& url) {
    std::string lower = Lower(url.substr(0, 10));
    bool allowed =
        lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0 || lower.rfind("market://", 0) == 0;
    // The check precedes the opener, so a replaced opener receives only links that passed. A line
    // break anywhere in the link also refuses it.
    if (!allowed || url.find_first_of("\r\n") != std::string::npos) {
        LogWarn("URL not opened (scheme not allowed): " + url.substr(0, 64));
        return false;
    }
    // An empty opener counts as none, so SetOpener with an empty function restores SDL's.
    if (OpenerFn()) return OpenerFn()(url);
    if (SDL_OpenURL(url.c_str()) != 0) {
        LogWarn(std::string("URL not opened: ") + SDL_GetError());
        return false;
    }
    return true;
}

void Device::SetOpener(Opener opener) {
    OpenerFn() = std::move(opener);
}

namespace {
std::string& PackageIdValue() {
    static std::string id;
    return id;
}
}  // namespace

std::string Device::PackageId() {
    return PackageIdValue();
}

void Device::SetPackageId(std::string id) {
    PackageIdValue() = std::move(id);
}

}  // namespace engine
