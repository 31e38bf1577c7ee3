#pragma once
// UTF-8 to code points and back. Malformed bytes decode as U+FFFD, one per bad byte.
#include <string>
#include <vector>

namespace engine::text {

std::vector<char32_t> DecodeUtf8(const std::string& s);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace engine::text
