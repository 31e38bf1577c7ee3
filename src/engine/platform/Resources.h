#pragma once
// Resources loaded by path from the assets folder ("Stages/12", "Language/Turkish", "ui/diamond.svg").
// A path is a relative, slash-separated name inside the assets folder; anything that would leave it
// (absolute paths, "..", backslashes, links pointing outside) is refused and logged, and so is a file
// that is not a regular file. Every asset read goes through Resolve.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Template.h"

namespace engine {

class Resources {
  public:
    // More than any data file of the game holds.
    static constexpr size_t kMaxTextBytes = size_t(16) << 20;

    // The assets folder; by default FindRoot's.
    static void SetRoot(const std::string& dir);
    // The assets folder found from the running program's folder: "assets" beside it (a build tree),
    // the installation's data folder relative to it (bin/../share/roadscoop/assets), or "../assets".
    static std::string FindRoot();
    static const std::string& Root();

    // Full file path for a resource path, trying `path` as given and then with each extension
    // (".json", ".txt", ...). Nothing when it is missing or refused.
    static std::optional<std::string> Resolve(const std::string& path,
                                              const std::vector<std::string>& extensions = {});
    // The file's text; nothing when missing or refused (not a regular file, larger than
    // `maxBytes`: logged).
    static std::optional<std::string> LoadText(const std::string& path,
                                               const std::vector<std::string>& extensions = {".txt", ".json"},
                                               size_t maxBytes = kMaxTextBytes);
    // Resource paths ("ui/diamond.svg") of the entries of the assets folder `folder` whose names end
    // in `extension`, sorted. Listing reads nothing: each file is checked when it is loaded.
    static std::vector<std::string> List(const std::string& folder, const std::string& extension);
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
