#pragma once
// What the game asks of the device: its language, identifier, OS, display size and a URL opener.
#include <functional>
#include <string>

namespace engine {

struct DisplaySize {
    int width = 0;
    int height = 0;
};

class Device {
  public:
    // The system language as the platform names it: "English", "Turkish", "ChineseSimplified", ...
    // "Unknown" when it cannot be told. `--lang` overrides it with any of the known names.
    static std::string Language();
    static void SetLanguageOverride(const std::string& name);  // empty restores the device's
    // Maps a locale ("tr_TR", "zh-Hans", "pt_BR.UTF-8") to a language name; "Unknown" if none fits.
    static std::string LanguageFromLocale(const std::string& locale);
    // Whether `name` is one of the known language names (safe to use in a resource path).
    static bool IsLanguageName(const std::string& name);

    // A stable identifier of this installation, kept in the data directory.
    static std::string Identifier();
    // e.g. "Linux 6.1.0 x86_64".
    static std::string OperatingSystem();
    // The screen size the game works in: the render size (pointer positions use the same pixels).
    static DisplaySize Display();
    static void SetDisplay(DisplaySize size);
    // Opens a URL in the platform's handler. Only http, https and market links are opened.
    // Tests replace the opener to record the calls.
    static bool OpenURL(const std::string& url);
    using Opener = std::function<bool(const std::string&)>;
    static void SetOpener(Opener opener);
    // The app's package identifier (store links), as the program set it; empty until then.
    static std::string PackageId();
    static void SetPackageId(std::string id);
};

}  // namespace engine
