/*
 * Turns relative resource names into real files under one assets folder and loads text and
 * templates from them. LoadTemplate asks the registered templates, then the cache, then goes
 * through LoadText and Resolve to the disk. Resolve checks the name first and then where the file
 * really lies once links are followed. The root, cache and registry are function-local statics
 * changed without a lock. The root is settled once, by SetRoot or by the first use, and changing
 * it drops the cache.
 */
#include "engine/platform/Resources.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Storage.h"

namespace fs = std::filesystem;

namespace engine {

#ifndef ROADSCOOP_ASSETS_FROM_PROGRAM
#define ROADSCOOP_ASSETS_FROM_PROGRAM "../share/roadscoop/assets"
#endif

namespace {
// The assets folder: set, or found on first use (so that a folder given on the command line is
// never searched for).
std::optional<std::string>& RootSetting() {
    static std::optional<std::string> root;
    return root;
}
const std::string& RootDir() {
    auto& root = RootSetting();
    if (!root) root = Resources::FindRoot();
    return *root;
}
std::map<std::string, TemplatePtr>& Cache() {
    static std::map<std::string, TemplatePtr> cache;
    return cache;
}
// Kept apart from the cache so that ClearCache and SetRoot leave registered templates in place.
std::map<std::string, TemplatePtr>& Registered() {
    static std::map<std::string, TemplatePtr> reg;
    return reg;
}
}  // namespace

std::string Resources::FindRoot() {
    // SDL's base path ends with a separator, as this fallback does, so the candidates are appended
    // directly.
    std::string base = "./";
    if (char* dir = SDL_GetBasePath()) {
        base = dir;
        SDL_free(dir);
    }
    // Beside the program (a build tree links its assets there), where an installation puts them,
    // and beside the folder of the program (test programs one level down in a build tree).
    const std::string candidates[] = {base + "assets", base + ROADSCOOP_ASSETS_FROM_PROGRAM,
                                      base + "../assets"};
    std::error_code ec;
    for (const std::string& dir : candidates)
        if (fs::is_directory(dir, ec)) {
            // Normalising only tidies the text: "/opt/bin/../share/roadscoop/assets" becomes
            // "/opt/share/roadscoop/assets".
            std::string found = fs::path(dir).lexically_normal().string();
            LogInfo("assets: " + found);
            return found;
        }
    LogError("no assets folder beside the program (looked in " + candidates[0] + ", " + candidates[1] + ", " +
             candidates[2] + "); choose one with --assets DIR");
    // A folder is returned even on failure, so RootDir stores it and neither the search nor the
    // error repeats on every access.
    return candidates[0];
}

void Resources::SetRoot(const std::string& dir) {
    RootSetting() = dir;
    // Cached templates, remembered misses included, belong to the previous folder.
    ClearCache();
}

const std::string& Resources::Root() {
    return RootDir();
}

bool Resources::IsSafePath(const std::string& path) {
    if (path.empty() || path.size() > 512) return false;
    if (path.front() == '/' || path.find('\\') != std::string::npos || path.find(':') != std::string::npos)
        return false;
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    std::stringstream ss(path);
    std::string part;
    // Whole parts are compared, so "a/../b" and "a//b" are refused while a name such as "a..b"
    // passes.
    while (std::getline(ss, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

std::optional<std::string> Resources::Resolve(const std::string& path,
                                              const std::vector<std::string>& extensions) {
    if (!IsSafePath(path)) {
        LogWarn("resource path refused: '" + path + "'");
        return std::nullopt;
    }
    std::error_code ec;
    // The root has its links resolved as well, since it is compared with a resolved path below; an
    // assets folder that is itself a link would otherwise never match.
    fs::path root = fs::weakly_canonical(fs::path(RootDir()), ec);
    // The name as given comes first, so an existing file "Stages/12" wins over "Stages/12.json".
    std::vector<std::string> candidates{path};
    for (const auto& ext : extensions) candidates.push_back(path + ext);
    for (const auto& cand : candidates) {
        fs::path full = root / cand;
        const fs::file_status status = fs::status(full, ec);  // follows links
        if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::none) continue;
        // Links inside the folder may not lead out of it.
        fs::path real = fs::weakly_canonical(full, ec);
        if (ec) continue;
        // The comparison goes by path component: for the root "/g/assets", the file "/g/assets2/x"
        // differs at the second name, though a plain string prefix test would accept it. Reaching
        // the root's end means that the file lies inside.
        auto [rootEnd, _] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
        if (rootEnd != root.end()) {
            LogWarn("resource path refused (leaves the assets folder): '" + path + "'");
            return std::nullopt;
        }
        // A folder does not end the search: with both "ui/" and "ui.json" present, "ui" and the
        // extension ".json" give the file. This comes after the link check, so a folder link
        // leading outside is still refused.
        if (status.type() == fs::file_type::directory) continue;
        if (status.type() != fs::file_type::regular) {
            LogWarn("resource path refused (not a regular file): '" + path + "'");
            return std::nullopt;
        }
        return real.string();
    }
    return std::nullopt;
}

std::vector<std::string> Resources::List(const std::string& folder, const std::string& extension) {
    std::vector<std::string> paths;
    if (!IsSafePath(folder)) {
        LogWarn("resource folder refused: '" + folder + "'");
        return paths;
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(RootDir()) / folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The name must be longer than the extension, so a file called just ".svg" is left out.
        // For "diamond.svg" the comparison starts at 11 - 4 = 7.
        if (name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            paths.push_back(folder + "/" + name);
    }
    if (ec) LogWarn("resource folder '" + folder + "' cannot be read: " + ec.message());
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<std::string> Resources::LoadText(const std::string& path,
                                               const std::vector<std::string>& extensions, size_t maxBytes) {
    auto file = Resolve(path, extensions);
    if (!file) return std::nullopt;
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = ReadFile(*file, maxBytes, &error);
    if (!bytes) {
        // Resolve has just found the file, so an empty reason from ReadFile means that it went
        // away in between.
        LogWarn("resource '" + path + "' cannot be read (" + (error.empty() ? "it vanished" : error) + ")");
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

TemplatePtr Resources::LoadTemplate(const std::string& path) {
    // Checked before the cache, so a template registered after a load of the same path, or after a
    // cached miss, takes effect at once.
    if (auto it = Registered().find(path); it != Registered().end()) return it->second;
    if (auto it = Cache().find(path); it != Cache().end()) return it->second;
    TemplatePtr t;
    if (auto text = LoadText(path, {".json"})) {
        std::string error;
        t = Template::FromJson(path, *text, &error);
        if (!t) LogWarn("resource '" + path + "': " + error);
    }
    Cache()[path] = t;  // misses are cached too: a missing stage is looked up once
    return t;
}

void Resources::RegisterTemplate(const std::string& path, TemplatePtr t) {
    Registered()[path] = std::move(t);
}

void Resources::ClearCache() {
    Cache().clear();
}

}  // namespace engine
