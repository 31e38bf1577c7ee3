// Rich-text markup: <size=..>, <color=..>, <b> tags split a string into styled spans.
#include <cctype>
#include <cstdlib>
#include <vector>

#include "engine/text/Text.h"

namespace engine {

namespace {

enum class TagKind { Size, Color, Bold };

struct Tag {
    TagKind kind = TagKind::Size;
    bool closing = false;
    float size = 1;  // Size: scale
    Color color;     // Color
    // Bytes from '<' through '>' inclusive, which is how far ParseRichText advances after a
    // recognised tag.
    size_t length = 0;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHexColor(const std::string& v, Color& out) {
    // Accepts "#RRGGBB" and "#RRGGBBAA", the lengths being 7 and 9 with the '#'.
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    int bytes[4] = {0, 0, 0, 255};
    // i steps over digit pairs, which start one place later because of the '#'. "#FF8000" fills
    // bytes 0 to 2 with 255, 128 and 0, and alpha keeps its preset 255.
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        int hi = HexDigit(v[i + 1]), lo = HexDigit(v[i + 2]);
        if (hi < 0 || lo < 0) return false;
        bytes[i / 2] = hi * 16 + lo;
    }
    out = Color::Bytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

bool ParseNamedColor(const std::string& v, Color& out) {
    struct Named {
        const char* name;
        Color c;
    };
    static const Named table[] = {
        {"white", {1, 1, 1, 1}},     {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},       {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},      {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.5f, 0, 1}}, {"purple", {0.63f, 0.13f, 0.94f, 1}},
    };
    for (const auto& n : table)
        if (v == n.name) {
            out = n.c;
            return true;
        }
    return false;
}

// Parses a tag starting at s[pos] == '<'; false when it is not one we understand.
bool ParseTag(const std::string& s, size_t pos, float baseSize, Tag& tag) {
    // A false result makes the caller treat the '<' as ordinary text. The tag may be partly filled
    // in by then, so it must not be used after a failure.
    size_t end = s.find('>', pos);
    if (end == std::string::npos) return false;
    std::string body = s.substr(pos + 1, end - pos - 1);
    tag.length = end - pos + 1;
    tag.closing = !body.empty() && body[0] == '/';
    if (tag.closing) body.erase(0, 1);
    std::string name = body, value;
    size_t eq = body.find('=');
    if (eq != std::string::npos) {
        name = body.substr(0, eq);
        value = body.substr(eq + 1);
        // Strips one pair of matching quotes, so size="20" and size=20 mean the same. Mismatched
        // quotes stay and make the value fail to parse.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
    }
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (tag.closing) {
        // A closing tag takes no value: "</size=20>" is left in the text as written.
        if (!value.empty() || eq != std::string::npos) return false;
        if (name == "size")
            tag.kind = TagKind::Size;
        else if (name == "color")
            tag.kind = TagKind::Color;
        else if (name == "b")
            tag.kind = TagKind::Bold;
        else
            return false;
        return true;
    }
    if (name == "b" && eq == std::string::npos) {
        tag.kind = TagKind::Bold;
        return true;
    }
    if (name == "size" && !value.empty()) {
        tag.kind = TagKind::Size;
        char* endp = nullptr;
        bool percent = value.back() == '%';
        std::string num = percent ? value.substr(0, value.size() - 1) : value;
        // Pixels are the default unit, so "24px" and "24" are equal.
        if (num.size() > 2 && (num.compare(num.size() - 2, 2, "px") == 0)) num.resize(num.size() - 2);
        double v = std::strtod(num.c_str(), &endp);
        // The whole string must be a number. Writing !(v > 0) also rejects NaN, and the upper
        // limit rejects infinity.
        if (num.empty() || endp != num.c_str() + num.size() || !(v > 0) || v > 100000) return false;
        // Both forms end as a scale of the base size: with a base of 16, "24" and "150%" each give
        // 1.5. A base of zero or less gives 1 for pixel sizes, avoiding the division.
        if (percent)
            tag.size = float(v / 100.0);
        else
            tag.size = baseSize > 0 ? float(v) / baseSize : 1.f;
        return true;
    }
    if (name == "color" && !value.empty()) {
        tag.kind = TagKind::Color;
        std::string lower = value;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        // Hex digits are accepted in either case as they are; only the name table needs the
        // lowercased copy.
        return ParseHexColor(value, tag.color) || ParseNamedColor(lower, tag.color);
    }
    return false;
}

}  // namespace

std::vector<TextSpan> ParseRichText(const std::string& s, float baseSize) {
    std::vector<TextSpan> spans;
    // Size and colour each have their own stack and bold a counter, so tags of different kinds may
    // overlap without being properly nested. A tag left open applies to the end of the string.
    std::vector<float> sizes;
    std::vector<Color> colors;
    int bold = 0;
    TextSpan cur;
    // Rebuilds the style from the innermost open tags. It must run after the stacks change and
    // after the old span is stored.
    auto restyle = [&] {
        cur.sizeScale = sizes.empty() ? 1.f : sizes.back();
        cur.hasColor = !colors.empty();
        cur.color = colors.empty() ? Color{} : colors.back();
        cur.bold = bold > 0;
    };
    for (size_t i = 0; i < s.size();) {
        Tag tag;
        if (s[i] == '<' && ParseTag(s, i, baseSize, tag)) {
            // Becomes false for a closing tag with nothing open, which guards the pop_back calls
            // below and keeps the bold count from going negative. The span is then not split.
            bool changed = true;
            switch (tag.kind) {
                case TagKind::Size:
                    if (tag.closing && sizes.empty()) changed = false;
                    break;
                case TagKind::Color:
                    if (tag.closing && colors.empty()) changed = false;
                    break;
                case TagKind::Bold:
                    if (tag.closing && bold == 0) changed = false;
                    break;
            }
            if (changed) {
                // Close the current span with the old style, then switch.
                if (!cur.text.empty()) spans.push_back(cur);
                cur.text.clear();
                switch (tag.kind) {
                    case TagKind::Size:
                        if (tag.closing)
                            sizes.pop_back();
                        else
                            sizes.push_back(tag.size);  // percentages are of the base size
                        break;
                    case TagKind::Color:
                        if (tag.closing)
                            colors.pop_back();
                        else
                            colors.push_back(tag.color);
                        break;
                    case TagKind::Bold:
                        // Counting keeps nested bold right: in "<b>a<b>b</b>c</b>" the count goes
                        // 1, 2, 1, 0, so c is still bold.
                        bold += tag.closing ? -1 : 1;
                        break;
                }
                restyle();
            }
            // An unmatched closing tag is dropped, as other rich-text renderers do.
            i += tag.length;
            continue;
        }
        // Copying byte by byte keeps UTF-8 intact, because '<' never occurs inside a multi-byte
        // sequence.
        cur.text += s[i];
        ++i;
    }
    if (!cur.text.empty()) spans.push_back(cur);
    return spans;
}

std::string StripRichText(const std::string& utf8) {
    std::string out;
    // The base size of 1 has no effect on the result, as only the text of each span is used. Tags
    // that do not parse stay in the output.
    for (const TextSpan& sp : ParseRichText(utf8, 1)) out += sp.text;
    return out;
}

}  // namespace engine
