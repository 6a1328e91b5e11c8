// One frame of the soft keyboard and its slide animations: the head drops in
// from the top, the text box comes in from the left, the keyboard rises from
// the bottom, and all slide back out the way they came.
#include <algorithm>
#include <cstdio>
#include <string>

#include "sk_internal.h"

namespace SK {
namespace {
bool Names(Part part, Part one) {
    return part == Part::All || part == one;
}

int PartsNamed(Part part) {
    return part == Part::All ? 3 : 1;
}

// ---- Slide positions ------------------------------------------------------------
int HeadHiddenY() {
    return -state.images.headBkg->h;
}

int TextBoxHiddenX() {
    return -state.images.tbox->w;
}

void PutAtStart(Part part) {
    if (Names(part, Part::Keyboard)) {
        state.keyboard.x = state.keyboard.restX;
        state.keyboard.y = state.screen->h;
    }
    if (Names(part, Part::Head)) {
        state.head.x = state.head.restX;
        state.head.y = HeadHiddenY();
    }
    if (Names(part, Part::TextBox)) state.textBox.x = TextBoxHiddenX();
}

// The text box's y is left alone: every frame works it out.
void PutAtRest(Part part) {
    if (Names(part, Part::Keyboard)) {
        state.keyboard.x = state.keyboard.restX;
        state.keyboard.y = state.keyboard.restY;
    }
    if (Names(part, Part::Head)) {
        state.head.x = state.head.restX;
        state.head.y = state.head.restY;
    }
    if (Names(part, Part::TextBox)) state.textBox.x = state.textBox.restX;
}

// position + pixels per second * seconds, in single precision, truncated.
int Moved(int position, int pixelsPerSecond, float seconds) {
    return static_cast<int>(static_cast<float>(position) +
                            static_cast<float>(pixelsPerSecond) * seconds);
}

// One step of the named parts; direction +1 slides in, -1 slides out.
void StepParts(Part part, int direction) {
    const float seconds = static_cast<float>(state.animClock.elapsed()) / 1000.0f;
    PartPlace& keyboard = state.keyboard;
    PartPlace& head = state.head;
    PartPlace& textBox = state.textBox;
    if (Names(part, Part::Keyboard))
        keyboard.y = Moved(keyboard.y, -direction * keyboard.speed, seconds);
    if (Names(part, Part::Head)) head.y = Moved(head.y, direction * head.speed, seconds);
    if (Names(part, Part::TextBox))
        textBox.x = Moved(textBox.x, direction * textBox.speed, seconds);
}

// Sets position to limit once it has reached it; true when it has.
bool Clamp(int& position, int limit, bool reached) {
    if (reached) position = limit;
    return reached;
}

// Named parts that have reached their rest place (a head without a title
// always counts as arrived).
int ArrivedIn(Part part) {
    PartPlace& keyboard = state.keyboard;
    PartPlace& head = state.head;
    PartPlace& textBox = state.textBox;
    int arrived = 0;
    if (Names(part, Part::Keyboard) &&
        Clamp(keyboard.y, keyboard.restY, keyboard.y <= keyboard.restY))
        ++arrived;
    if (Names(part, Part::Head) &&
        (Clamp(head.y, head.restY, head.y >= head.restY) || state.title.empty()))
        ++arrived;
    if (Names(part, Part::TextBox) && Clamp(textBox.x, textBox.restX, textBox.x >= textBox.restX))
        ++arrived;
    return arrived;
}

// Named parts that have left the screen.
int ArrivedOut(Part part) {
    PartPlace& keyboard = state.keyboard;
    PartPlace& head = state.head;
    PartPlace& textBox = state.textBox;
    const int screenHeight = state.screen->h;
    int arrived = 0;
    if (Names(part, Part::Keyboard) && Clamp(keyboard.y, screenHeight, keyboard.y > screenHeight))
        ++arrived;
    if (Names(part, Part::Head) &&
        (Clamp(head.y, HeadHiddenY(), head.y < HeadHiddenY()) || state.title.empty()))
        ++arrived;
    if (Names(part, Part::TextBox) &&
        Clamp(textBox.x, TextBoxHiddenX(), textBox.x <= TextBoxHiddenX()))
        ++arrived;
    return arrived;
}

// Ends the slide once every named part has arrived; otherwise the next step
// measures the time from this one.
void FinishStep(Part part, int arrived) {
    if (arrived >= PartsNamed(part)) {
        EndSlide(part);
    } else {
        state.animClock.start();
    }
}

// The head slides away only while no slide of all three parts runs: turning a
// slide of all parts into one of the head alone would leave the keyboard and
// the text box stopped half way, or lose a close request.
void RunAnimations() {
    if (state.snapshotPending) {
        SlideIn(Part::All);
    } else if (state.showing) {
        SlideIn(Part::All);
        if (state.hideHeadRequested && !state.showing) SlideOut(Part::Head);
    } else if (state.hiding) {
        SlideOut(state.hideHeadRequested && !state.closeRequested ? Part::Head : Part::All);
    } else if (state.hideHeadRequested) {
        SlideOut(Part::Head);
    }
}

// A slide runs or is about to start.
bool Sliding() {
    return state.snapshotPending || state.showing || state.hiding || state.hideHeadRequested;
}

// ---- Drawing ----------------------------------------------------------------------
void BlitAt(SDL_Surface* image, int x, int y, SDL_Surface* target = state.screen) {
    if (!image) return;
    SDL_Rect at;
    at.x = static_cast<Sint16>(x);
    at.y = static_cast<Sint16>(y);
    at.w = 0;
    at.h = 0;
    SDL_UpperBlit(image, nullptr, target, &at);
}

// The columns at which a strip is repeated: from margin to the screen width
// - margin. Columns whose strip would lie wholly off the screen are skipped:
// with a keyboard image far wider than the screen (a negative margin) they
// were thousands of full blits per frame.
struct StripColumns {
    int first;
    int last;
};

StripColumns ColumnsOf(const SDL_Surface* strip, int margin) {
    const int width = state.screen->w;
    return {std::max(margin, 1 - strip->w), std::min(width - margin, width - 1)};
}

// Repeats strip at each of its columns, at row y of target.
void DrawStrip(SDL_Surface* strip, int margin, int y, SDL_Surface* target) {
    if (!strip) return;
    const StripColumns columns = ColumnsOf(strip, margin);
    for (int x = columns.first; x <= columns.last; ++x)
        BlitAt(strip, x, y, target);
}

// The strip repeated at row y of the screen: one blit of its row when it was
// made, column by column otherwise.
void DrawRepeatedStrip(const RepeatedStrip& repeated, int y) {
    if (!repeated.row) {
        DrawStrip(repeated.strip, repeated.margin, y, state.screen);
        return;
    }
    const StripColumns columns = ColumnsOf(repeated.strip, repeated.margin);
    const int left = std::max(columns.first, 0);
    const int right = std::min(columns.last + repeated.strip->w, repeated.row->w);
    if (right <= left) return;
    SDL_Rect part;
    part.x = static_cast<Sint16>(left);
    part.y = 0;
    part.w = static_cast<Uint16>(right - left);
    part.h = static_cast<Uint16>(repeated.row->h);
    SDL_Rect at;
    at.x = static_cast<Sint16>(left);
    at.y = static_cast<Sint16>(y);
    at.w = 0;
    at.h = 0;
    SDL_UpperBlit(repeated.row, &part, state.screen, &at);
}

SDL_Surface* LayoutImage(bool pressed) {
    const ThemeImages& images = state.images;
    switch (layoutLetter) {
    case 'C': return pressed ? images.keybCharPressed : images.keybChar;
    case 'N': return pressed ? images.keybNumPressed : images.keybNum;
    default: return nullptr;
    }
}

void TakeSnapshot() {
    if (state.snapshot) SDL_FreeSurface(state.snapshot);
    state.snapshot = CopySurface(state.screen);
    if (state.snapshot) LayOverlay(state.snapshot);
    state.snapshotPending = false;
}

// Drops characters from the end of title until it fits the screen's width;
// the shortened title replaces the stored one.
void FitTitle(std::string& title) {
    int removed = 0;
    while (!title.empty() && BitmapTextWidth(state.images.font2, title.c_str()) > state.screen->w) {
        title.pop_back();
        state.title = title;
        ++removed;
    }
    if (removed > 0) {
        printf(
            "\n SK::RenderCore() >> WARNING: The top title width is bigger than the screen width. "
            "Removed %d characters from it.\n",
            removed);
    }
}

// Likewise for the text against the text box less 6 pixels, without a message.
void FitText(std::string& text) {
    const int room = state.images.tbox->w - 6;
    while (!text.empty() && BitmapTextWidth(state.images.font1, text.c_str()) > room) {
        text.pop_back();
        state.text = text;
    }
}

void DrawHead(std::string& title) {
    const ThemeImages& images = state.images;
    const PartPlace& head = state.head;
    DrawRepeatedStrip(state.headStrip, head.y);
    FitTitle(title);
    const int titleX = (state.screen->w - BitmapTextWidth(images.font2, title.c_str())) / 2;
    const int titleY = head.y + (images.head->h - BitmapTextHeight(images.font2)) / 2 + 1;
    BitmapDrawText(state.screen, images.font2, titleX, titleY, title.c_str());
    BlitAt(images.head, head.x, head.y);
}

// While the head slides away the box follows it up by half its move, never
// above its place for no head.
int TextBoxYWithHead() {
    const int y = TextBoxYBelowHead();
    if (!state.hideHeadRequested) return y;
    const int following = y + state.head.y / 2;
    return following < TextBoxYWithoutHead() ? TextBoxYWithoutHead() : following;
}

void DrawTextBox(std::string& text) {
    const ThemeImages& images = state.images;
    const PartPlace& box = state.textBox;
    BlitAt(images.tbox, box.x, box.y);
    FitText(text);
    const int textX = box.x + images.tbox->w / 2 - BitmapTextWidth(images.font1, text.c_str()) / 2;
    const int textY = box.y + (images.tbox->h - BitmapTextHeight(images.font1)) / 2 + 1;
    BitmapDrawText(state.screen, images.font1, textX, textY, text.c_str());
}

void DrawKeyboard() {
    const ThemeImages& images = state.images;
    const PartPlace& keyboard = state.keyboard;
    DrawRepeatedStrip(state.keyboardStrip, keyboard.y - (images.keybBkg->h - images.keybChar->h));
    BlitAt(LayoutImage(false), keyboard.x, keyboard.y);
}

void DrawFrame() {
    std::string text = state.text;
    std::string title = state.title;
    if (state.snapshotPending) TakeSnapshot();
    BlitAt(state.snapshot, 0, 0);
    if (!title.empty() && !state.headHidden) {
        DrawHead(title);
        state.textBox.y = TextBoxYWithHead();
    } else {
        state.textBox.y = TextBoxYWithoutHead();
    }
    DrawTextBox(text);
    DrawKeyboard();
    if (state.pressedKey != 0) {
        DrawKey(state.pressedKey, true);
        state.pressedKey = 0;
    }
}

void RepeatStrip(RepeatedStrip& repeated, SDL_Surface* strip, int margin) {
    SDL_FreeSurface(repeated.row);
    repeated = {strip, margin, nullptr};
    // Only an opaque strip gives the same pixels drawn once into a row as
    // drawn column by column over what lies under it.
    if (!strip || (strip->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY))) return;
    const SDL_PixelFormat* format = strip->format;
    repeated.row =
        SDL_CreateRGBSurface(SDL_SWSURFACE, state.screen->w, strip->h, format->BitsPerPixel,
                             format->Rmask, format->Gmask, format->Bmask, format->Amask);
    if (repeated.row) DrawStrip(strip, margin, 0, repeated.row);
}
}  // namespace

void RepeatStrips() {
    const ThemeImages& images = state.images;
    RepeatStrip(state.headStrip, images.headBkg, (state.screen->w - images.head->w) / 2);
    RepeatStrip(state.keyboardStrip, images.keybBkg, (state.screen->w - images.keybChar->w) / 2);
}

void ReleaseRepeatedStrips() {
    RepeatStrip(state.headStrip, nullptr, 0);
    RepeatStrip(state.keyboardStrip, nullptr, 0);
}

void RenderCore() {
    if (!state.active || !state.initialised) return;
    RunAnimations();
    if (!state.active || !state.initialised) return;  // the slide-out just ended the edit
    const bool keyPressed = state.pressedKey != 0;
    DrawFrame();
    state.frameStill = !keyPressed && !Sliding();
}

void SlideIn(Part part) {
    if (!state.showing) {
        state.showing = true;
        state.closeRequested = false;  // a slide-in turns back a slide-out
        if (state.hiding) {
            state.hiding = false;
        } else {
            state.animClock.start();
            PutAtStart(part);
        }
    }
    StepParts(part, +1);
    FinishStep(part, ArrivedIn(part));
}

void SlideOut(Part part) {
    if (!state.hiding) {
        state.hiding = true;
        if (state.showing) {
            state.showing = false;
        } else {
            state.animClock.start();
            PutAtRest(part);
        }
    }
    StepParts(part, -1);
    FinishStep(part, ArrivedOut(part));
}

void EndSlide(Part part) {
    const bool editEnds = state.hiding && part == Part::All;
    state.showing = false;
    state.hiding = false;
    state.animClock.stop();
    if (part == Part::Head && state.hideHeadRequested) {
        state.hideHeadRequested = false;
        state.headHidden = true;
    }
    if (editEnds) {
        state.active = false;
        state.closeRequested = false;
        state.hideHeadRequested = false;
        state.headHidden = false;
    }
    PutAtRest(part);
}

void DrawKey(int index, bool pressed) {
    if (!state.active || index < 1 || index > keyTable.keyCount) return;
    const KeyRecord& key = keyTable.keys[index];
    SDL_Surface* image = nullptr;
    if (key.kind == 'H') image = pressed ? state.images.headPressed : state.images.head;
    if (key.kind == 'K') image = LayoutImage(pressed);
    if (!image) return;
    SDL_Rect source = key.imageRect;
    SDL_Rect at = KeyAsDrawn(key);
    SDL_UpperBlit(image, &source, state.screen, &at);
}
}  // namespace SK
