#pragma once
// Resources loaded by path from the assets folder ("Stages/12", "Language/Turkish", "ui/diamond.svg").
// A path is a relative, slash-separated name inside the assets folder; anything that would leave it
// (absolute paths, "..", backslashes, links pointing outside) is refused and logged.
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Template.h"

namespace engine {

class Resources {
  public:
    // The assets folder; defaults to the build's assets directory.
    static void SetRoot(const std::string& dir);
    static const std::string& Root();

    // Full file path for a resource path, trying `path` as given and then with each extension
    // (".json", ".txt", ...). Nothing when it is missing or refused.
    static std::optional<std::string> Resolve(const std::string& path,
                                              const std::vector<std::string>& extensions = {});
    // The file's text; nothing when missing or refused.
    static std::optional<std::string> LoadText(const std::string& path,
                                               const std::vector<std::string>& extensions = {".txt",
                                                                                             ".json"});
    // A data-file template ("Stages/12" -> Stages/12.json), cached by path; null when missing,
    // refused or malformed (logged once).
    static TemplatePtr LoadTemplate(const std::string& path);
    // Code templates registered under a path are found by LoadTemplate before any file.
    static void RegisterTemplate(const std::string& path, TemplatePtr t);
    static void ClearCache();

    // Whether `path` is an acceptable resource path (no file access).
    static bool IsSafePath(const std::string& path);
};

}  // namespace engine
