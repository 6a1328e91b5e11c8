// The keys of the soft keyboard's head and number layout: where each sits
// inside its image, its name, the text it types and its code. The keyboard
// builds its key table from these; the theme tools draw and check the
// keyboard images against the same rectangles.
#pragma once

namespace SK {
struct KeyDef {
    char kind;  // 'H' a key of the head, 'K' a key of the keyboard
    const char* label;
    const char* keyText;
    int x, y, w, h;  // the key's rectangle inside its image
    int code;
};

// The head's one key: hides the head.
inline constexpr KeyDef kHeadKey = {'H', "HideHead", "", 217, 0, 23, 21, 0};

// The number layout, typing keys first, then the control keys Backspace and
// Enter: "1".."4", "5".."8", then "9", "0", Backspace, Enter.
inline constexpr KeyDef kNumberKeys[] = {
    {'K', "1", "1", 5, 6, 50, 29, 49},          {'K', "2", "2", 66, 6, 50, 29, 50},
    {'K', "3", "3", 126, 6, 50, 29, 51},        {'K', "4", "4", 186, 6, 50, 29, 52},
    {'K', "5", "5", 5, 38, 50, 29, 53},         {'K', "6", "6", 66, 38, 50, 29, 54},
    {'K', "7", "7", 126, 38, 50, 29, 55},       {'K', "8", "8", 186, 38, 50, 29, 56},
    {'K', "9", "9", 5, 72, 50, 29, 57},         {'K', "0", "0", 66, 72, 50, 29, 48},
    {'K', "Backspace", "", 126, 72, 48, 28, 8}, {'K', "Enter", "\n", 186, 72, 48, 28, 13},
};
}  // namespace SK
