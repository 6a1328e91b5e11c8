// Fuzz target: the settings rows' number parser. Whatever the text, the result
// is the number its digits spell, or INT_MAX when that is beyond an int.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "setting_item.h"

namespace {
// The digits of text, leading zeros dropped, as a number capped at INT_MAX.
int Expected(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
    }
    if (digits.size() > 10) return INT_MAX;
    unsigned long long value = digits.empty() ? 0 : std::strtoull(digits.c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string cText = text.c_str();  // the parser reads up to the first NUL
    if (SettingItem::parseNumber(cText.c_str()) != Expected(cText)) std::abort();
    return 0;
}
