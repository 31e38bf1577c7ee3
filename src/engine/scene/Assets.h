#pragma once
// Named assets that data files refer to: meshes, materials, textures, animation clips, controllers.
// The game adds its own at start; the engine's generated meshes are there from the first lookup
// ("Sphere", "Cube", ..., see RenderReaders). One table per asset type:
//
//     Assets<Material>::Add("Road", MakeMaterial(Color::Bytes(90, 90, 110)));
//     MaterialPtr road = Assets<Material>::Find("Road");
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

template <class T>
class Assets {
  public:
    using Ptr = std::shared_ptr<T>;
    // Makes an asset on its first lookup (built-ins that are not worth making unless used).
    using Maker = std::function<Ptr()>;

    // Adds or replaces the asset of this name.
    static void Add(const std::string& name, Ptr asset) { Table()[name] = std::move(asset); }
    static void AddLazy(const std::string& name, Maker make) { Makers()[name] = std::move(make); }
    // The named asset; null when there is none.
    static Ptr Find(const std::string& name) {
        auto& table = Table();
        if (auto it = table.find(name); it != table.end()) return it->second;
        auto& makers = Makers();
        auto m = makers.find(name);
        if (m == makers.end() || !m->second) return nullptr;
        Ptr made = m->second();
        table[name] = made;
        return made;
    }
    // Every name there is an asset for (added, or made on first use), sorted.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& [n, a] : Table()) names.push_back(n);
        for (const auto& [n, m] : Makers())
            if (!Table().count(n)) names.push_back(n);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Drops every asset added (built-ins are made again on their next lookup).
    static void Clear() { Table().clear(); }

  private:
    static std::map<std::string, Ptr>& Table() {
        static std::map<std::string, Ptr> table;
        return table;
    }
    static std::map<std::string, Maker>& Makers() {
        static std::map<std::string, Maker> makers;
        return makers;
    }
};

}  // namespace engine
