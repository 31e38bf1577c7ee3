/*
 * Finds text faults in a drawn screen, labels in view that overflow their box and characters no
 * font draws, and prints each on stderr under the picture's name.
 */
#include "app/ScreenTextCheck.h"

#include <cstdio>
#include <vector>

#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"

namespace app {

namespace {

// The label's slash path below the screen root, for the report.
std::string PathOf(const engine::Object& o, const engine::Object& root) {
    std::string path = o.name;
    // Climbs from the label, so each parent goes in front: "Text" inside "Card" gives "Card/Text",
    // without the root's name.
    for (const engine::Object* p = o.Parent(); p && p != &root; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

}  // namespace

int ReportTextFaults(const engine::Object& root, const std::string& picture) {
    int faults = 0;
    for (engine::Label* l : root.GetComponentsInChildren<engine::Label>()) {
        const engine::Object& o = l->GetObject();
        if (!o.ActiveInHierarchy() || !l->Enabled() || !l->Overflows()) continue;
        std::fprintf(stderr, "text: %s: %s overflows its box at size %.0f: \"%s\"\n", picture.c_str(),
                     PathOf(o, root).c_str(), double(l->ShownSize()), l->text.c_str());
        ++faults;
    }
    // Kept across calls so a missing character counts once, for the first picture checked after it
    // turned up: with 3 reported and 5 now listed, entries 3 and 4 print and add 2 faults. This
    // relies on the list only growing at its end.
    static size_t reported = 0;
    const std::vector<char32_t> missing = engine::MissingGlyphs();
    for (; reported < missing.size(); ++reported, ++faults)
        std::fprintf(stderr, "text: %s: no font draws U+%04X\n", picture.c_str(),
                     unsigned(missing[reported]));
    return faults;
}

}  // namespace app
