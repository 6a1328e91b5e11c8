/*
 * Turns configuration text into an int or a bool, matching the whole text, so a blank or trailing
 * character makes it fail. The caller's value is written only on success and keeps its old content
 * otherwise.
 */
#include "config_text.h"

#include <strings.h>
#include <climits>
#include <cstring>

namespace config_text {
namespace {
bool IsWord(const std::string& text, const char* word) {
    // Lengths are compared first: strncasecmp looks at text.size() characters only, so "tr" or an
    // empty text would otherwise match "true".
    return text.size() == std::strlen(word) && strncasecmp(text.data(), word, text.size()) == 0;
}
}  // namespace

bool ParseInt(const std::string& text, int& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return false;
    // Accumulate as a negative number so that INT_MIN fits.
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checked at each digit, so a long text cannot overflow the sum. "-2147483648" passes,
        // while "2147483648" passes here and fails the check after the loop.
        if (magnitude > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (!negative && magnitude > INT_MAX) return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

bool ParseBool(const std::string& text, bool& value) {
    static const char* const kTrue[] = {"true", "yes", "on", "1"};
    static const char* const kFalse[] = {"false", "no", "off", "0"};
    for (const char* word : kTrue) {
        if (IsWord(text, word)) {
            value = true;
            return true;
        }
    }
    for (const char* word : kFalse) {
        if (IsWord(text, word)) {
            value = false;
            return true;
        }
    }
    return false;
}

}  // namespace config_text
