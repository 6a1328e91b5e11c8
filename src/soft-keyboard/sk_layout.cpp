// Where the soft keyboard's head, text box and keyboard rest, and the key table
// of the head and the layouts.
#include "sk_internal.h"
#include "sk_keys.h"

namespace SK {
// Rest positions come from the image sizes and the screen, and each key is then stored as a screen
// rectangle built on them, so SetupGeometry has to run before BuildLayouts. Hit tests and drawing
// later shift that rectangle by how far its part has slid.
KeyTable keyTable;

namespace {
int CentredX(const SDL_Surface* image) {
    return (state.screen->w - image->w) / 2;
}

void PlaceAtRest(PartPlace& part, int restX, int restY, int speed) {
    part.restX = restX;
    part.restY = restY;
    part.x = restX;
    part.y = restY;
    part.speed = speed;
}

void AddKeyDef(const KeyDef& key) {
    SK::AddKey(key.kind, key.label, key.x, key.y, key.w, key.h, key.code, key.keyText);
}
}  // namespace

void SetupGeometry() {
    const ThemeImages& images = state.images;
    PlaceAtRest(state.keyboard, CentredX(images.keybChar), state.screen->h - images.keybChar->h,
                kKeyboardSpeed);
    PlaceAtRest(state.head, CentredX(images.head), 0, kHeadSpeed);
    // Placed last because TextBoxYBelowHead reads the keyboard's restY.
    PlaceAtRest(state.textBox, CentredX(images.tbox), TextBoxYBelowHead(), kTextBoxSpeed);
}

int TextBoxYBelowHead() {
    const int headHeight = state.images.head->h;
    // With a head 21 high, a box 39 high and the keyboard resting at 220, this gives 21 + (220 -
    // 21 - 39) / 2 = 101.
    return headHeight + (state.keyboard.restY - headHeight - state.images.tbox->h) / 2;
}

int TextBoxYWithoutHead() {
    return (state.keyboard.restY - state.images.tbox->h) / 2;
}

void AddKey(char kind, const char* label, int relX, int relY, int w, int h, int code,
            const char* keyText) {
    if (keyTable.keyCount + 1 >= kKeyTableSize) return;  // table full
    KeyRecord& key = keyTable.keys[++keyTable.keyCount];
    // Uses the current position, which equals the rest position only while nothing slides.
    const PartPlace& origin = kind == 'H' ? state.head : state.keyboard;
    key.x = relX + origin.x;
    key.y = relY + origin.y;
    key.w = w;
    key.h = h;
    key.code = code;
    key.kind = kind;
    key.label = label;
    key.keyText = keyText;
    key.imageRect.x = static_cast<Sint16>(relX);
    key.imageRect.y = static_cast<Sint16>(relY);
    key.imageRect.w = static_cast<Uint16>(w);
    key.imageRect.h = static_cast<Uint16>(h);
}

SDL_Rect KeyAsDrawn(const KeyRecord& key) {
    const PartPlace& part = key.kind == 'H' ? state.head : state.keyboard;
    SDL_Rect rect;
    // A key stored at y 226 with its keyboard at 250 instead of 220 is drawn at 256.
    rect.x = static_cast<Sint16>(key.x + part.x - part.restX);
    rect.y = static_cast<Sint16>(key.y + part.y - part.restY);
    rect.w = static_cast<Uint16>(key.w);
    rect.h = static_cast<Uint16>(key.h);
    return rect;
}

void BuildLayouts() {
    KeyTable& table = keyTable;
    table.headFirst = 1;
    table.keyCount = 0;
    AddKeyDef(kHeadKey);
    table.headLast = table.keyCount;
    table.charFirst = table.keyCount + 1;
    // First 2 and last 1 make an empty range, so searches find nothing.
    table.charLast = table.keyCount;  // the character layout has no keys
    table.numFirst = table.keyCount + 1;
    for (const KeyDef& key : kNumberKeys)
        AddKeyDef(key);
    // Indexes 2 to 13; IsTypingKey relies on the last two being control keys.
    table.numLast = table.keyCount;
}
}  // namespace SK
