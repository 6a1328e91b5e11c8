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

// ---- Drawing ----------------------------------------------------------------------
void BlitAt(SDL_Surface* image, int x, int y) {
    if (!image) return;
    SDL_Rect at;
    at.x = static_cast<Sint16>(x);
    at.y = static_cast<Sint16>(y);
    at.w = 0;
    at.h = 0;
    SDL_UpperBlit(image, nullptr, state.screen, &at);
}

// Repeats strip at every column from margin to the screen width - margin.
// Columns whose strip would lie wholly off the screen are skipped: with a
// keyboard image far wider than the screen (a negative margin) they were
// thousands of full blits per frame.
void DrawStrip(SDL_Surface* strip, int margin, int y) {
    if (!strip) return;
    const int first = std::max(margin, 1 - strip->w);
    const int last = std::min(state.screen->w - margin, state.screen->w - 1);
    for (int x = first; x <= last; ++x)
        BlitAt(strip, x, y);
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
    if (state.snapshot) {
        SDL_Rect origin = {0, 0, 0, 0};
        SDL_UpperBlit(state.images.bkg, nullptr, state.snapshot, &origin);
    }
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
    DrawStrip(images.headBkg, (state.screen->w - images.head->w) / 2, head.y);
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
    DrawStrip(images.keybBkg, (state.screen->w - images.keybChar->w) / 2,
              keyboard.y - (images.keybBkg->h - images.keybChar->h));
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
}  // namespace

void RenderCore() {
    if (!state.active || !state.initialised) return;
    RunAnimations();
    if (!state.active || !state.initialised) return;  // the slide-out just ended the edit
    DrawFrame();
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
