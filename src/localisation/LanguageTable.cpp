// The key table and the language-file format; no engine needed (the fuzz target builds this alone).
#include <algorithm>

#include "localisation/Language.h"

namespace {

// Takes a plain char and compares it with six ASCII characters, so the bytes of a multi-byte UTF-8
// sequence, which are all 0x80 or above, never match and Trim cannot cut a character in half. The
// result does not depend on the locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Narrows the half-open range [b, e) from both ends. For a string of nothing but whitespace b
// reaches e, the second loop does not run and the result is empty, which Parse treats as no
// translation.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces: 0xC3 >> 5 is 6, so one
        // follows. A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and above gives -1.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The last continuation byte sits at i + n, so this check keeps the loop below inside the
        // string when a sequence is cut off at the end.
        if (n < 0 || (n > 0 && i + size_t(n) >= s.size())) return false;
        // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for n = 1, 2 or 3. For C3 A9
        // that leaves 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
        char32_t cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d >> 6) != 2) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point that needs n continuation bytes. C0 80 decodes to 0, below 0x80, and
        // is refused as overlong.
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += size_t(n) + 1;
    }
    return true;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Inserting, removing or reordering entries would pair later lines with the wrong keys.
const std::vector<std::string>& Language::Keys() {
    // Line n of every language file holds the translation of entry n. New keys go at the end.
    static const std::vector<std::string> keys = {
        "DRAG TO START",
        "PERFECT",
        "SUPER",
        "LEVEL COMPLETE",
        "CLAIM",
        "NO THANKS, CONTINUE",
        "MISSION",
        "STORE",
        "CHALLENGE",
        "Size Up!",
        "AWESOME",
        "GOOD JOB",
        "UNLOCKED BIG ROTATING RAM",
        "GET IT!",
        "LOSE IT",
        "CONGRATULATIONS",
        "DIAMOND LEVEL",
        "BEST REWARD",
        "CHEST ROOM",
        "TAP TO OPEN!",
        "NO, THANKS",
        "TAP TO CONTINUE",
        "UNLOCKED BIG DOUBLE ARM",
        "UNLOCKED NEW THEME",
        "AMAZING",
        "LEVEL FAILED!",
        "CONTINUE",
        "LongSweeper",
        "SKIP LEVEL",
        "UNLOCKED 2X SCALE SWEEPER",
        "BONUS LEVEL",
        "MISSION COMPLETED",
        "NEW SKINS FOR SWEEPER",
        "TODAY'S MISSION",
        "Collect %X% Fruits",
        "Pass %X% Levels",
        "Collect %X% Objects",
        "CLSTORE",
        "SKINS",
        "COLORS",
        "ANIMALS",
        "THEMES",
        "HEROES",
        "BALLS",
        "UNLOCK RANDOM",
        "UNLOCK IN CHEST ROOM!",
        "DAILY CHALLENGES",
        "Day1",
        "Dark Road",
        "Day2",
        "Running People",
        "Day3",
        "Rainy Road",
        "Day4",
        "Castle Road",
        "Day5",
        "Hidden Objects",
        "Day6",
        "Truck Road",
        "Day7",
        "Black Holes",
        "Day8",
        "Saws",
        "Day9",
        "Holes & Saws",
        "New challenges are coming soon",
        "HOME",
        "CHALLANGE FOR EACH DAY",
        "GET NEW THEME",
        "UNLOCKED MAGNETIC SWEEPER",
        "UNLOCKED HERO FOR SWEEPER",
        "UNLOCKED NEW SKIN",
        "UNLOCKED NEW POWERUP",
        "LOADING AD...",
        "AD FAILED TO LOAD",
        "VIP LEVELS",
        "VIP",
        "DAILY MISSION",
        "VIP SPECIALS",
        "FREE",
        "NO THANKS, RESTART",
        "TRY AGAIN!",
        "CLAIM <size=140%>%X</size>X",
        "GET NEW SKIN",
        "DEFAULT LEVELS",
        "NO EFFECT",
        "SWEEPERS",
        "LEVELS",
        "EFFECTS",
        "UNLOCK NEW THEME",
        "I hereby consent to Orvex Games",
        "I Accept",
        "By checking ON the box above",
        "OK",
        "CHALLENGE LEVEL",
        "EMOJI BALL",
        "NEW OCEAN",
        "New balls are ready, pick up NOW!",
        "Hey! take a break and pick up the balls NOW!",
        "Lots of balls are waiting for you, pick up NOW!",
        "RATE US",
        "Do you like the game?",
        "NEW VERSION",
        "UPDATE",
        "Privacy Policy",
    };
    return keys;
}

// The match is exact and case-sensitive; a name that is not listed counts as Latin.
bool Language::IsNonLatin(const std::string& name) {
    static const char* const names[] = {"Arabic",
                                        "ChineseSimplified",
                                        "ChineseTraditional",
                                        "Farsi",
                                        "Hindi",
                                        "Japanese",
                                        "Korean",
                                        "Russian",
                                        "Thai",
                                        "Ukrainian",
                                        "Vietnamese"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

std::unordered_map<std::string, std::string> Language::Parse(const std::string& text, int* bad) {
    std::unordered_map<std::string, std::string> out;
    const std::vector<std::string>& keys = Keys();
    size_t pos = 0;
    // The index n advances on rejected lines too, so one bad line does not shift those after it.
    // Lines beyond the last key are ignored.
    for (size_t n = 0; n < keys.size() && pos <= text.size(); ++n) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // After a last line without a newline, pos becomes size + 1 and ends the loop; pos equal
        // to size is still a valid, empty line.
        pos = end + 1;
        size_t comma = line.find(',');
        // Only the first comma splits, so "x,Hola, amigo" gives "Hola, amigo". Trimming also drops
        // the '\r' of a CRLF line ending.
        std::string value = comma == std::string::npos ? "" : Trim(line.substr(comma + 1));
        // An empty or undecodable text is no translation: the key falls back to English.
        if (!value.empty() && IsUtf8(value)) out[keys[n]] = std::move(value);
    }
    // Keys whose lines are absent from a short file count as well. The subtraction relies on the
    // keys being distinct, since two equal keys would share one entry in the map.
    if (bad) *bad = int(keys.size() - out.size());
    return out;
}
