/*
 * Draws on a 240 by 320 dummy screen through the global ScreenSurface and checks the resulting
 * pixels, the rectangles pushed and the number of frames shown. Pushes arrive at ObservePush,
 * which records them in file-wide vectors, hands each flip to onFlip and can make it fail; the
 * fixture resets this state before each test. Test pictures carry pixel values that name their own
 * place, so a pixel on the screen tells where it came from. The slide tests build on the same
 * fixture: they sample each flipped frame and compare it with one computed from direction and
 * offset.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "config_keys.h"
#include "drawing_layer.h"
#include "dummy_screen.h"
#include "fake_clock.h"
#include "globals.h"
#include "png_file.h"
#include "push_record.h"
#include "test_files.h"

// The display as the drawing layer sees it: SDL_Flip can be made to fail,
// every rectangle pushed with SDL_UpdateRect is recorded
// and so is every call of SDL_UpdateRects.
namespace {

using test_files::CapturedStdout;
using test_files::WorkPath;
// While true, ObservePush answers false to a flip, which the drawing layer sees as a failing
// display. A test may leave it set, since SetUp puts it back.
bool failFlips = false;
// One entry for each single-rectangle push, in the order they were made.
std::vector<SDL_Rect> updatedRects;
// One inner list for each call, so that the number of calls and the rectangles within a call can
// be checked apart.
std::vector<std::vector<SDL_Rect>> updateCalls;
// Called with the surface at every flip, before it is shown.
std::function<void(SDL_Surface*)> onFlip;

SDL_Rect RectOf(const push_record::Area& area) {
    return DrawingLayer::MakeRect(area.x, area.y, area.w, area.h);
}

// The result stands for the display's answer: false makes the push fail.
bool ObservePush(const push_record::Push& push) {
    switch (push.kind) {
    case push_record::Kind::Flip:
        // An empty std::function throws when called, so the test for it is needed. The callback
        // also runs for a flip that is about to fail, which lets the slide tests count frames on a
        // failing display.
        if (onFlip) onFlip(push.screen);
        return !failFlips;
    case push_record::Kind::UpdateRect:
        // Relies on a push of this kind carrying its area: front on an empty list is undefined.
        updatedRects.push_back(RectOf(push.areas.front()));
        return true;
    case push_record::Kind::UpdateRects:
        // Added before the loop, so that a call without rectangles would still be counted as a
        // call.
        updateCalls.emplace_back();
        for (const push_record::Area& area : push.areas)
            updateCalls.back().push_back(RectOf(area));
        return true;
    }
    return true;
}
}  // namespace

namespace {

// A pixel value that names its own place in a picture, so that a copy shows
// where each pixel came from; 0 (black) never names a place.
Uint32 Mark(int picture, int x, int y) {
    // The picture number sits from bit 20 up, y in bits 10 to 19 and x in bits 0 to 9: Mark(1, 5,
    // 2) is 0x100805. Pictures are numbered from 1, which keeps the value from being 0 at place
    // (0, 0). Places are told apart only up to 1023; the 1500 pixel wallpaper goes beyond that,
    // and its test asks only whether a pixel is black.
    return (static_cast<Uint32>(picture) << 20) | (static_cast<Uint32>(y) << 10) |
           static_cast<Uint32>(x);
}

// The pitch counts bytes, so the row is found on a byte pointer before the cast to 32-bit pixels.
// The surface must have 32 bits per pixel and contain (x, y); neither is checked.
Uint32 PixelAt(SDL_Surface* surface, int x, int y) {
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const Uint32*>(row)[x];
}

// The pixel's colour bits alone: SDL 1.2 on SDL 2 fills a surface's unused
// byte where it blends.
Uint32 ColourAt(SDL_Surface* surface, int x, int y) {
    const SDL_PixelFormat* f = surface->format;
    return PixelAt(surface, x, y) & (f->Rmask | f->Gmask | f->Bmask);
}

// The value is stored raw, without mapping or locking, which suits the software surfaces that
// MarkedPicture makes.
void SetPixel(SDL_Surface* surface, int x, int y, Uint32 value) {
    Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
    reinterpret_cast<Uint32*>(row)[x] = value;
}

// A plain 32-bit picture in the screen's format whose pixels carry Mark().
SDL_Surface* MarkedPicture(int picture, int w, int h) {
    // With the screen's own colour masks a blit to the screen needs no conversion and the marks
    // arrive unchanged. The alpha mask is 0, so nothing is blended either.
    const SDL_PixelFormat* f = ScreenSurface.screen->format;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, f->Rmask, f->Gmask, f->Bmask, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            SetPixel(s, x, y, Mark(picture, x, y));
    }
    // The caller owns the surface and frees it or hands it to Own.
    return s;
}

// Where the top-left pixel of picture `picture` landed in `target`, found
// from the first of its pixels there; false when none landed.
bool FindOrigin(SDL_Surface* target, int picture, int& x, int& y) {
    for (int py = 0; py < target->h; ++py) {
        for (int px = 0; px < target->w; ++px) {
            Uint32 v = PixelAt(target, px, py);
            // The value above bit 20 is compared whole, including the byte that holds no colour,
            // so a mark matches only where that byte is still 0.
            if (v != 0 && static_cast<int>(v >> 20) == picture) {
                // The mark tells how far the pixel lies from its picture's corner, so one visible
                // pixel is enough and the corner may be off the screen. If the pixel at screen x 0
                // carries x 5, the picture starts at -5.
                x = px - static_cast<int>(v & 0x3FF);
                y = py - static_cast<int>((v >> 10) & 0x3FF);
                return true;
            }
        }
    }
    return false;
}

// Gives each test a black screen, an empty configuration and empty push records, and frees the
// surfaces the test handed over.
class CoreDrawingTest : public ::testing::Test {
protected:
    // Runs once for each suite that uses this fixture, so the tests within a suite draw on the
    // same screen and depend on SetUp to clear it.
    static void SetUpTestSuite() { test_screen::OpenDummyScreen(SDL_HWSURFACE); }
    static void TearDownTestSuite() { test_screen::CloseDummyScreen(); }
    void SetUp() override {
        std::remove(config.filePath().c_str());
        config.reload();
        push_record::Observe(ObservePush);
        failFlips = false;
        onFlip = nullptr;
        updatedRects.clear();
        updateCalls.clear();
        // Clearing counts as a change of the screen that was not shown yet. Tests that look at
        // ScreenChanged therefore flip before they draw.
        ScreenSurface.ClearSurface(ScreenSurface.screen);
    }
    void TearDown() override {
        // The slide fixture's callback holds a pointer to the fixture, so it must be gone before
        // that object is.
        onFlip = nullptr;
        for (SDL_Surface* s : owned)
            SDL_FreeSurface(s);
        std::remove(config.filePath().c_str());
        config.reload();
    }
    // Hands the surface to the fixture, which frees it in TearDown even when an ASSERT leaves the
    // test early. Null may be passed, since SDL_FreeSurface ignores it. A surface given here must
    // not be freed by the test as well.
    SDL_Surface* Own(SDL_Surface* s) {
        owned.push_back(s);
        return s;
    }
    std::vector<SDL_Surface*> owned;
};

TEST_F(CoreDrawingTest, CreateSurfaceGivesThirtyTwoBitSurfaces) {
    SDL_Surface* opaque = Own(ScreenSurface.CreateSurface(240, 320, 255));
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque->w, 240);
    EXPECT_EQ(opaque->h, 320);
    EXPECT_EQ(opaque->format->BitsPerPixel, 32);

    // An invisible surface is reported but still made.
    EXPECT_EQ(CapturedStdout([] {
                  SDL_Surface* invisible = ScreenSurface.CreateSurface(12, 7, 0);
                  EXPECT_NE(invisible, nullptr);
                  // The expectation before it does not leave the lambda, so null has to be kept
                  // from the field reads here.
                  if (invisible) {
                      EXPECT_EQ(invisible->w, 12);
                      EXPECT_EQ(invisible->format->BitsPerPixel, 32);
                  }
                  // Freed inside the capture, so that output from the freeing would be noticed
                  // too.
                  ScreenSurface.FreeSurface(invisible);
              }),
              "");
}

// A surface without an alpha channel (an opaque one made here, a copy of the
// screen) draws with a plain copy: it carries no SDL_SRCALPHA, which SDL 1.2
// on SDL 2 would blend pixel by pixel; a copy of a surface with an alpha
// channel keeps blending with it.
TEST_F(CoreDrawingTest, SurfacesWithoutAnAlphaChannelDrawWithAPlainCopy) {
    // Only the alpha mask and the flags of this picture matter; its pixels are not looked at.
    SDL_Surface* picture = Own(SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, 20, 10, 32,
                                                    0xFF0000, 0xFF00, 0xFF, 0xFF000000));
    ASSERT_NE(picture, nullptr);
    const struct {
        const char* what;
        SDL_Surface* surface;
        bool blends;
    } cases[] = {
        {"an opaque surface", Own(ScreenSurface.CreateSurface(214, 241, 255)), false},
        {"a copy of the screen", Own(ScreenSurface.DuplicateSurface(ScreenSurface.screen)), false},
        {"a translucent surface", Own(ScreenSurface.CreateSurface(20, 10, 128)), true},
        {"a copy of a picture with alpha", Own(ScreenSurface.DuplicateSurface(picture)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.surface, nullptr);
        // Both are checked because they act together: the flag turns blending on, and the mask
        // says whether the alpha comes from the pixels.
        EXPECT_EQ((c.surface->flags & SDL_SRCALPHA) != 0, c.blends);
        EXPECT_EQ(c.surface->format->Amask != 0, c.blends);
    }
}

TEST_F(CoreDrawingTest, PositionedBlitsPlaceTheWholeSource) {
    using Blitter = int (*)(SDL_Surface*, SDL_Surface*, SDL_Rect*);
    // Here x and y are where the source's top-left pixel must land, which may be outside the
    // screen.
    struct Case {
        const char* name;
        int w, h;
        Blitter blit;
        int x, y;
    } cases[] = {
        {"CenteredX", 11, 7,
         [](SDL_Surface* s, SDL_Surface* d, SDL_Rect* r) {
             // (240 - 11) / 2 is 114.5, cut to 114.
             return ScreenSurface.BlitCenteredX(30, s, d, r);
         },
         114, 30},
        {"CenteredX wider than the screen", 251, 7,
         [](SDL_Surface* s, SDL_Surface* d, SDL_Rect* r) {
             // (240 - 251) / 2 is -5.5, cut toward zero to -5: five columns are lost on the left
             // and six on the right.
             return ScreenSurface.BlitCenteredX(30, s, d, r);
         },
         -5, 30},
        {"TopLeft", 11, 7,
         [](SDL_Surface* s, SDL_Surface* d, SDL_Rect* r) {
             return ScreenSurface.BlitTopLeft(s, d, r);
         },
         0, 0},
        {"Blit at a negative place", 11, 7,
         [](SDL_Surface* s, SDL_Surface* d, SDL_Rect* r) {
             // The first visible pixel, at (0, 0), carries the mark of (4, 2), from which
             // FindOrigin works back to -4 and -2.
             return ScreenSurface.Blit(-4, -2, s, d, r);
         },
         -4, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* source = Own(MarkedPicture(1, c.w, c.h));
        // The cases share picture number 1, so marks left from the case before would be found in
        // place of the new ones.
        ScreenSurface.ClearSurface(ScreenSurface.screen);
        EXPECT_EQ(c.blit(source, ScreenSurface.screen, nullptr), 0);
        int x = 0, y = 0;
        ASSERT_TRUE(FindOrigin(ScreenSurface.screen, 1, x, y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(CoreDrawingTest, SourceRectangleDoesNotChangeThePlacement) {
    // The place comes from the whole source's size; the rectangle only picks
    // the part that is drawn there.
    SDL_Surface* source = Own(MarkedPicture(1, 20, 10));
    // Centring goes by the whole width of 20, which gives x = (240 - 20) / 2 = 110; going by the
    // part's width of 4 would give 118.
    SDL_Rect part = DrawingLayer::MakeRect(5, 2, 4, 3);
    EXPECT_EQ(ScreenSurface.BlitCenteredX(310, source, ScreenSurface.screen, &part), 0);
    // The part covers x 110 to 113 and y 310 to 312. Its last pixel is source pixel (5 + 3, 2 + 2)
    // = (8, 4), and the pixels one step further right or down must still be black.
    EXPECT_EQ(PixelAt(ScreenSurface.screen, 110, 310), Mark(1, 5, 2));
    EXPECT_EQ(PixelAt(ScreenSurface.screen, 113, 312), Mark(1, 8, 4));
    EXPECT_EQ(PixelAt(ScreenSurface.screen, 114, 312), 0u);
    EXPECT_EQ(PixelAt(ScreenSurface.screen, 110, 313), 0u);
}

// A rectangle with no width or no height must not be taken for a missing one, which stands for the
// whole source.
TEST_F(CoreDrawingTest, EmptySourceRectangleDrawsNothing) {
    SDL_Surface* source = Own(MarkedPicture(1, 20, 10));
    for (SDL_Rect part :
         {DrawingLayer::MakeRect(0, 0, 0, 10), DrawingLayer::MakeRect(0, 0, 20, 0)}) {
        // The return value is left open; the test asks only that no pixel arrives.
        ScreenSurface.Blit(3, 3, source, ScreenSurface.screen, &part);
        int x = 0, y = 0;
        EXPECT_FALSE(FindOrigin(ScreenSurface.screen, 1, x, y));
    }
}

TEST_F(CoreDrawingTest, MissingSurfacesDrawNothingAndDoNotCrash) {
    SDL_Surface* source = Own(MarkedPicture(1, 20, 10));
    SDL_Surface* screen = ScreenSurface.screen;
    EXPECT_NE(ScreenSurface.Blit(0, 0, nullptr, screen), 0);
    // The source is a real picture here, so the search at the end would find its marks had the
    // blit fallen back to the screen.
    EXPECT_NE(ScreenSurface.Blit(0, 0, source, nullptr), 0);
    EXPECT_NE(ScreenSurface.BlitTopLeft(nullptr, screen), 0);
    EXPECT_NE(ScreenSurface.BlitCenteredX(4, nullptr, screen), 0);
    EXPECT_NE(ScreenSurface.BlitCenteredX(4, source, nullptr), 0);
    EXPECT_NE(ScreenSurface.ClearSurface(nullptr), 0);
    EXPECT_EQ(ScreenSurface.DuplicateSurface(nullptr), nullptr);
    ScreenSurface.UpdateRect(nullptr, 0, 0, 10, 10);
    EXPECT_TRUE(updatedRects.empty()) << "nothing is pushed without a surface";
    // Releasing null must be harmless, so that cleanup code can run after a load that failed.
    ScreenSurface.FreeSurface(nullptr);
    ScreenSurface.CloseFont(nullptr);
    EXPECT_EQ(ScreenSurface.FontAscent(nullptr), 0);
    int x = 0, y = 0;
    EXPECT_FALSE(FindOrigin(screen, 1, x, y));
}

TEST_F(CoreDrawingTest, DuplicateCopiesPaddedRowsRowByRow) {
    // Rows of 5 pixels stored 9 pixels apart.
    constexpr int w = 5, h = 4, pitchPixels = 9;
    // The filler stands in the four unused pixels at the end of each row. A copy that took the
    // pixels as one block would pick it up: the second row starts at index 9, not at 5.
    std::vector<Uint32> pixels(pitchPixels * h, 0xDEADBEEF);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            pixels[y * pitchPixels + x] = Mark(2, x, y);
    }
    // The pitch is given in bytes, 9 x 4 = 36. The surface only borrows the vector's memory, and
    // SDL_FreeSurface leaves such memory alone, so TearDown can free the surface after the vector
    // is gone.
    SDL_Surface* padded = Own(SDL_CreateRGBSurfaceFrom(pixels.data(), w, h, 32, pitchPixels * 4,
                                                       0xFF0000, 0xFF00, 0xFF, 0xFF000000));
    SDL_Surface* copy = Own(ScreenSurface.DuplicateSurface(padded));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->w, w);
    EXPECT_EQ(copy->h, h);
    EXPECT_EQ(copy->format->BitsPerPixel, 32);
    EXPECT_EQ(copy->format->Rmask, 0xFF0000u);
    EXPECT_EQ(copy->format->Amask, 0xFF000000u);
    // The marks have 0 in the alpha byte, so a copy made by blending would lose them; the pixels
    // must be carried over raw.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(PixelAt(copy, x, y), Mark(2, x, y)) << x << "," << y;
    }
    // And the other way round: a copy of the padded screen-sized picture.
    SDL_Surface* screenCopy = Own(ScreenSurface.DuplicateSurface(ScreenSurface.screen));
    ASSERT_NE(screenCopy, nullptr);
    EXPECT_EQ(screenCopy->w, kScreenWidth);
    EXPECT_EQ(screenCopy->h, kScreenHeight);
}

TEST_F(CoreDrawingTest, FlipReportsAFailingDisplay) {
    EXPECT_TRUE(ScreenSurface.Flip(ScreenSurface.screen));
    failFlips = true;
    EXPECT_EQ(CapturedStdout([] { EXPECT_FALSE(ScreenSurface.Flip(ScreenSurface.screen)); }),
              "\n ERROR: \n >> SDL_Flip function failed.\n\n");
    failFlips = false;
    // With failFlips off again the failure cannot come from the observer: Flip has to refuse the
    // null surface itself, with the same message.
    EXPECT_EQ(CapturedStdout([] { EXPECT_FALSE(ScreenSurface.Flip(nullptr)); }),
              "\n ERROR: \n >> SDL_Flip function failed.\n\n");
}

TEST_F(CoreDrawingTest, ScreenRectanglesAreClippedAndEmptyOnesSkipped) {
    // The c values are the rectangle expected after clipping and mean nothing when pushed is
    // false. For {-10, -5, 50, 50} the right edge is 40 and the bottom edge 45, which leaves 0, 0,
    // 40, 45. In the last case x + w is larger than an int can hold, so the clipping must not
    // depend on that plain sum.
    struct Case {
        int x, y, w, h;
        bool pushed;
        int cx, cy, cw, ch;
    } cases[] = {
        {10, 20, 30, 40, true, 10, 20, 30, 40},
        {-10, -5, 50, 50, true, 0, 0, 40, 45},
        {230, 310, 20, 20, true, 230, 310, 10, 10},
        {-20, -20, 400, 400, true, 0, 0, 240, 320},
        {240, 0, 10, 10, false, 0, 0, 0, 0},
        {0, 320, 10, 10, false, 0, 0, 0, 0},
        {-30, 0, 30, 10, false, 0, 0, 0, 0},
        {5, 5, 0, 10, false, 0, 0, 0, 0},
        {5, 5, 10, -3, false, 0, 0, 0, 0},
        {-5, 2, INT_MAX, 10, true, 0, 2, 240, 10},
        {INT_MAX - 5, 0, 100, 10, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        updatedRects.clear();
        UpdateScreenRect(c.x, c.y, c.w, c.h);
        if (!c.pushed) {
            EXPECT_TRUE(updatedRects.empty());
            continue;
        }
        // An ASSERT, because the lines after it read the first element.
        ASSERT_EQ(updatedRects.size(), 1u);
        EXPECT_EQ(updatedRects[0].x, c.cx);
        EXPECT_EQ(updatedRects[0].y, c.cy);
        EXPECT_EQ(updatedRects[0].w, c.cw);
        EXPECT_EQ(updatedRects[0].h, c.ch);
    }
}

using Box = std::tuple<int, int, int, int>;

// SDL_Rect has no comparison of its own; a tuple brings the equality and the ordering that the
// sort and the checks need.
Box BoxOf(const SDL_Rect& r) {
    return Box{r.x, r.y, r.w, r.h};
}

// The rectangles in a fixed order, whatever order they were kept in.
std::vector<Box> Boxes(const SDL_Rect* rects, int count) {
    // The count must not be negative. With 0 the result is empty and the pointer is not read.
    std::vector<Box> boxes(static_cast<size_t>(count));
    std::transform(rects, rects + count, boxes.begin(), BoxOf);
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

TEST(ScreenAreasTest, OverlapsMergeAndMoreThanFourAreasBecomeTheRectangleAroundThem) {
    // The bridge spans x 5 to 25 and so overlaps both earlier areas, which joins all three into 0
    // to 30. Areas that only touch at an edge stay separate. With a fifth area the list collapses
    // to the rectangle around them all: the one at (40, 5) stretches it to 41 by 6.
    const struct {
        const char* what;
        std::vector<Box> added;
        std::vector<Box> kept;
    } cases[] = {
        {"empty", {{5, 5, 0, 3}, {5, 5, 3, 0}}, {}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"inside", {{0, 0, 10, 10}, {2, 2, 3, 3}}, {{0, 0, 10, 10}}},
        {"edge to edge", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 10, 10}, {10, 0, 10, 10}}},
        {"a bridge", {{0, 0, 10, 10}, {20, 0, 10, 10}, {5, 0, 20, 5}}, {{0, 0, 30, 10}}},
        {"four apart",
         {{0, 0, 1, 1}, {10, 0, 1, 1}, {20, 0, 1, 1}, {30, 0, 1, 1}},
         {{0, 0, 1, 1}, {10, 0, 1, 1}, {20, 0, 1, 1}, {30, 0, 1, 1}}},
        {"five apart",
         {{0, 0, 1, 1}, {10, 0, 1, 1}, {20, 0, 1, 1}, {30, 0, 1, 1}, {40, 5, 1, 1}},
         {{0, 0, 41, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new collection for each case, as areas would otherwise pile up.
        ScreenAreas areas;
        for (const auto& [x, y, w, h] : c.added)
            areas.Add(DrawingLayer::MakeRect(x, y, w, h));
        EXPECT_EQ(Boxes(areas.Rects(), areas.Count()), c.kept);
        EXPECT_EQ(areas.Empty(), c.kept.empty());
    }
}

// Drawing on the screen waits for the next frame unless pushes showed it
// all; a frame then shows it, and a screen as shown gets no frame.
TEST_F(CoreDrawingTest, DrawingOnTheScreenShowsWithTheNextFrameUnlessPushed) {
    SDL_Surface* screen = ScreenSurface.screen;
    SDL_Surface* tile = Own(MarkedPicture(1, 20, 10));
    SDL_Surface* other = Own(MarkedPicture(2, kScreenWidth, kScreenHeight));
    const auto tileAt = [&](int x, int y) { ScreenSurface.Blit(x, y, tile, screen); };
    // The screen counts as changed until a flip or pushes have covered all that was drawn on it.
    // Each case draws, perhaps pushes, and says whether something is still to be shown.
    const struct {
        const char* what;
        std::function<void()> draw;
        bool changed;
    } cases[] = {
        {"nothing", [] {}, false},
        {"a blit", [&] { tileAt(30, 40); }, true},
        {"a blit on another surface", [&] { ScreenSurface.Blit(30, 40, tile, other); }, false},
        {"a blit off the screen", [&] { tileAt(kScreenWidth, 40); }, false},
        {"a blit and a push around it",
         [&] {
             // The tile covers x 30 to 50 and y 40 to 50, well inside the pushed area of 20 to 60
             // by 30 to 70.
             tileAt(30, 40);
             ScreenSurface.UpdateRect(screen, 20, 30, 40, 40);
         },
         false},
        {"a blit and a push of part of it",
         [&] {
             // The push reaches only to x 40, so the right half of the tile is still to be shown.
             tileAt(30, 40);
             ScreenSurface.UpdateRect(screen, 30, 40, 10, 10);
         },
         true},
        {"a blit at the corner and the push of what shows",
         [&] {
             // Only 10 by 5 pixels of the tile are on the screen. UpdateScreenRect clips its
             // rectangle to the same part, so the push covers what shows.
             tileAt(230, 315);
             UpdateScreenRect(230, 315, 20, 10);
         },
         false},
        {"a blit and a push past the edge, which SDL refuses",
         [&] {
             // The same rectangle goes out unclipped here. Since the push is refused, it must not
             // count as having shown the tile.
             tileAt(230, 315);
             ScreenSurface.UpdateRect(screen, 230, 315, 20, 10);
         },
         true},
        {"two blits apart, each pushed",
         [&] {
             // The tiles are kept as two areas, and each is settled by the push that covers it.
             tileAt(0, 0);
             tileAt(200, 300);
             UpdateScreenRect(0, 0, 20, 10);
             UpdateScreenRect(200, 300, 20, 10);
         },
         false},
        {"two blits apart, one pushed",
         [&] {
             tileAt(0, 0);
             tileAt(200, 300);
             UpdateScreenRect(0, 0, 20, 10);
         },
         true},
        {"a cleared screen", [&] { ScreenSurface.ClearSurface(screen); }, true},
        {"a cleared screen pushed whole",
         [&] {
             ScreenSurface.ClearSurface(screen);
             // Four zeros stand for the whole surface, as in SDL_UpdateRect.
             ScreenSurface.UpdateRect(screen, 0, 0, 0, 0);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Shows what the case before left over, so that each case starts from a screen without
        // open changes.
        ScreenSurface.Flip(screen);
        // The counter runs on through the tests, so only the difference is meaningful.
        const int flipsBefore = push_record::Flips();
        c.draw();
        EXPECT_EQ(ScreenSurface.ScreenChanged(), c.changed);
        // Called twice on purpose: the first call shows the change and settles it, so the second
        // must not flip again.
        ScreenSurface.ShowScreenChanges();
        ScreenSurface.ShowScreenChanges();
        EXPECT_EQ(push_record::Flips() - flipsBefore, c.changed ? 1 : 0);
        EXPECT_FALSE(ScreenSurface.ScreenChanged());
    }
}

TEST_F(CoreDrawingTest, HeldPushesReachTheDisplayInOneUpdate) {
    SDL_Surface* screen = ScreenSurface.screen;
    SDL_Surface* tile = Own(MarkedPicture(1, 20, 10));
    ScreenSurface.Flip(screen);
    ScreenSurface.Blit(10, 10, tile, screen);
    ScreenSurface.Blit(100, 200, tile, screen);
    // Emptied so that the count after PushHeld covers that call alone.
    updateCalls.clear();
    ScreenSurface.HoldPushes();
    UpdateScreenRect(10, 10, 20, 10);
    UpdateScreenRect(100, 200, 20, 10);
    // Lies inside the first rectangle and adds no area of its own: three pushes become two
    // rectangles.
    UpdateScreenRect(15, 12, 5, 5);
    EXPECT_TRUE(updatedRects.empty());
    EXPECT_TRUE(updateCalls.empty());
    // A held push has not reached the display, so the drawing under it still counts as not shown.
    EXPECT_TRUE(ScreenSurface.ScreenChanged());
    ScreenSurface.PushHeld();
    ASSERT_EQ(updateCalls.size(), 1u);
    EXPECT_EQ(Boxes(updateCalls[0].data(), static_cast<int>(updateCalls[0].size())),
              (std::vector<Box>{{10, 10, 20, 10}, {100, 200, 20, 10}}));
    EXPECT_FALSE(ScreenSurface.ScreenChanged());
    // Nothing held: nothing pushed, and pushes go out at once again.
    ScreenSurface.PushHeld();
    EXPECT_EQ(updateCalls.size(), 1u);
    UpdateScreenRect(0, 0, 5, 5);
    // Goes out through the single-rectangle path at once, which shows that PushHeld also ended the
    // holding.
    EXPECT_EQ(updatedRects.size(), 1u);
}

// A library that shows pushes late (SDL 1.2 on SDL 2) shows them at the
// first pump of its queue one frame interval (kLateShowMs) after its last
// frame: a sleep after a push ends by then for a pump to show it, with no
// frame of its own; one that shows pushes at once needs none.
TEST_F(CoreDrawingTest, PushesNotYetShownCutTheSleepShortForAPump) {
    // Time comes from the fake clock and moves only where a step advances it, so the remaining
    // milliseconds can be compared exactly.
    constexpr int kLate = DrawingLayer::kLateShowMs;
    SDL_Surface* screen = ScreenSurface.screen;
    SDL_Surface* other = Own(MarkedPicture(2, 20, 10));
    const auto push = [] { UpdateScreenRect(10, 10, 20, 10); };
    const auto pump = [] { ScreenSurface.PumpEvents(); };
    // Returns a step to be run later, so ms is captured by value: the parameter is gone by then.
    const auto wait = [](Uint32 ms) { return [ms] { fake_clock::advance(ms); }; };
    // The wait counts from the last frame and not from the push: pushed 5 ms after a frame, kLate
    // - 5 remain. A pump after 5 ms changes nothing. A pump at kLate - 1 may already have shown a
    // frame, so the count starts again there, and a push 5 ms later has kLate - 5 left. The result
    // -1 means that no push is waiting for a pump.
    const struct {
        const char* what;
        bool late;
        std::vector<std::function<void()>> steps;
        int showWithinMs;  // what PushesShowWithinMs says after the steps
        int frames = 0;    // the frames the steps show themselves
    } cases[] = {
        {"nothing pushed", true, {}, -1},
        {"a push right after a frame", true, {push}, kLate},
        {"a push 5 ms after a frame", true, {wait(5), push}, kLate - 5},
        {"a push, 5 ms", true, {push, wait(5)}, kLate - 5},
        {"a push, a pump too soon", true, {push, wait(5), pump}, kLate - 5},
        {"a push, a pump once the interval passed", true, {push, wait(kLate), pump}, -1},
        {"a push long after a frame, a pump at once", true, {wait(100), push, pump}, -1},
        {"a push soon after a pump that may have shown a frame",
         true,
         {push, wait(kLate - 1), pump, wait(5), push, pump},
         kLate - 5},
        {"held pushes pushed together",
         true,
         {wait(3),
          [] {
              // The two pushes reach the library when PushHeld runs, 3 ms after the frame, and
              // share one wait of kLate - 3.
              ScreenSurface.HoldPushes();
              UpdateScreenRect(10, 10, 20, 10);
              UpdateScreenRect(100, 200, 20, 10);
              ScreenSurface.PushHeld();
          }},
         kLate - 3},
        {"pushes still held",
         true,
         {[] {
             // These pushes have not been handed to the library, so a pump could not show them and
             // no wait is due.
             ScreenSurface.HoldPushes();
             UpdateScreenRect(10, 10, 20, 10);
         }},
         -1},
        {"a push, then a frame", true, {push, [&] { ScreenSurface.Flip(screen); }}, -1, 1},
        {"a push of another surface",
         true,
         {[&] { ScreenSurface.UpdateRect(other, 0, 0, 20, 10); }},
         -1},
        {"a push, the library shows it at once", false, {push}, -1},
    };
    // pushesShowLate belongs to the global ScreenSurface. The value found here is put back after
    // the loop, or later tests would run with that of the last case.
    const bool linked = ScreenSurface.pushesShowLate;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenSurface.pushesShowLate = c.late;
        // This frame is the start of the interval that showWithinMs is measured from.
        ScreenSurface.Flip(screen);
        const int flipsBefore = push_record::Flips();
        for (const auto& step : c.steps)
            step();
        EXPECT_EQ(ScreenSurface.PushesShowWithinMs(), c.showWithinMs);
        // No frame of its own: only the case's own.
        EXPECT_EQ(push_record::Flips() - flipsBefore, c.frames);
        // One case ends with its pushes still held; this releases them, so that the next case does
        // not start in that state.
        ScreenSurface.PushHeld();
        fake_clock::advance(100);
    }
    ScreenSurface.pushesShowLate = linked;
}

// A 2x2 TGA file (which SDL_image reads by its extension): blue, green, red
// and, with 32 bits, alpha per pixel, bottom row first.
void WriteTga(const std::string& path, int bits, const std::vector<Uint8>& bgra) {
    const Uint8 header[18] = {0,
                              0,
                              2,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              2,
                              0,
                              2,
                              0,
                              static_cast<Uint8>(bits),
                              static_cast<Uint8>(bits == 32 ? 8 : 0)};
    FILE* out = std::fopen(path.c_str(), "wb");
    // ASSERT needs a function without a result and leaves only this helper, not the test that
    // called it; a missing file then shows when the picture is loaded.
    ASSERT_NE(out, nullptr);
    std::fwrite(header, 1, sizeof header, out);
    // The length is not checked against the header: the caller must pass four pixels, which is 12
    // bytes at 24 bits and 16 bytes at 32 bits.
    std::fwrite(bgra.data(), 1, bgra.size(), out);
    std::fclose(out);
}

// Images are converted to the form that draws the same pixels with the least
// work: without alpha when every pixel covers what lies under it, with a
// colour key when every pixel covers or is clear (unless a covering pixel has
// the key colour), with their alpha channel otherwise.
TEST_F(CoreDrawingTest, ImagesAreConvertedToTheCheapestFormThatLooksTheSame) {
    // The forms are told apart by the surface itself: Alpha has an alpha mask and SDL_SRCALPHA,
    // ColourKey has SDL_SRCCOLORKEY, and NoAlpha has none of these.
    enum class Form { NoAlpha, ColourKey, Alpha };
    struct Case {
        const char* name;
        int bits;
        Uint8 lastAlpha;  // alpha of the last pixel; the others are opaque
        bool firstInKeyColour;
        Form form;
    };
    const Case cases[] = {
        {"no alpha channel", 24, 255, false, Form::NoAlpha},
        {"alpha opaque throughout", 32, 255, false, Form::NoAlpha},
        {"one pixel half transparent", 32, 128, false, Form::Alpha},
        {"one pixel transparent", 32, 0, false, Form::ColourKey},
        {"one pixel transparent, one of the key colour", 32, 0, true, Form::Alpha},
    };
    // A grey that none of the picture's colours equals, so a clear pixel can be told from a drawn
    // one.
    const Uint8 under[3] = {7, 7, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Uint8 colours[4][3] = {{10, 20, 30}, {200, 100, 50}, {255, 255, 255}, {0, 128, 255}};
        // This pixel is opaque and has to stay visible. With a colour key it would vanish along
        // with the transparent one, so the picture must keep its alpha channel.
        if (c.firstInKeyColour) {
            colours[0][0] = theme::kKeyR;
            colours[0][1] = theme::kKeyG;
            colours[0][2] = theme::kKeyB;
        }
        std::vector<Uint8> bytes;
        for (int i = 0; i < 4; ++i) {
            // The colours are listed as red, green, blue and the file wants blue first, so they
            // are written in reverse.
            bytes.insert(bytes.end(), {colours[i][2], colours[i][1], colours[i][0]});
            // Without an alpha channel there is no fourth byte. The 24-bit case has lastAlpha 255,
            // so the checks further down treat its last pixel as opaque.
            if (c.bits == 32) bytes.push_back(i == 3 ? c.lastAlpha : 255);
        }
        const std::string path = WorkPath("picture.tga");
        WriteTga(path, c.bits, bytes);
        // A TGA wallpaper (the helper decodes it), converted as every image.
        SDL_Surface* loaded = Own(ScreenSurface.LoadWallpaperFile(path.c_str()));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->format->BitsPerPixel, 32);
        EXPECT_EQ(loaded->format->Amask != 0, c.form == Form::Alpha);
        EXPECT_EQ((loaded->flags & SDL_SRCALPHA) != 0, c.form == Form::Alpha);
        EXPECT_EQ((loaded->flags & SDL_SRCCOLORKEY) != 0, c.form == Form::ColourKey);
        // Painted in the grey before each blit, so that nothing of the case before can show
        // through.
        SDL_FillRect(ScreenSurface.screen, nullptr,
                     SDL_MapRGB(ScreenSurface.screen->format, under[0], under[1], under[2]));
        ASSERT_EQ(ScreenSurface.BlitTopLeft(loaded, ScreenSurface.screen), 0);
        for (int i = 0; i < 4; ++i) {
            if (i == 3 && c.lastAlpha != 0 && c.lastAlpha != 255) continue;  // blended
            // A fully clear pixel shows the grey under it, the others their own colour. Pixel 0 is
            // looked for at (0, 1), and pixel 3, which carries lastAlpha, at (1, 0).
            const Uint8* shown = (i == 3 && c.lastAlpha == 0) ? under : colours[i];
            // Bottom row first in the file: pixel i is at (i % 2, 1 - i / 2).
            EXPECT_EQ(ColourAt(ScreenSurface.screen, i % 2, 1 - i / 2),
                      SDL_MapRGB(ScreenSurface.screen->format, shown[0], shown[1], shown[2]))
                << "pixel " << i;
        }
        std::remove(path.c_str());
    }
}

TEST_F(CoreDrawingTest, MissingImagesGiveNullQuietly) {
    EXPECT_EQ(CapturedStdout([] {
                  EXPECT_EQ(ScreenSurface.LoadImageFile("/nonexistent/wallpaper.png"), nullptr);
                  EXPECT_EQ(ScreenSurface.LoadImageFile(""), nullptr);
                  EXPECT_EQ(ScreenSurface.LoadImageFile(nullptr), nullptr);
                  EXPECT_EQ(LoadThemeImage("no_such_dir/bg.png"), nullptr);
                  // A name of 300 characters is longer than common file systems allow for one
                  // file. It must end like a missing image, with null and no output.
                  EXPECT_EQ(LoadThemeImage(std::string(300, 'n').c_str()), nullptr);
              }),
              "");
}

TEST_F(CoreDrawingTest, ThemeImagesComeFromTheDataDirectory) {
    // With a null buffer getcwd allocates the string itself, so it is freed once the directory has
    // been restored.
    char* previous = getcwd(nullptr, 0);
    std::string dir = WorkPath("theme");
    ASSERT_EQ(system(("mkdir -p '" + dir + "/data/wdg_test'").c_str()), 0);
    SDL_Surface* picture = Own(MarkedPicture(1, 3, 2));
    ASSERT_EQ(png_file::Save(picture, dir + "/data/wdg_test/bg.png"), 0);
    // The name passed to LoadThemeImage is looked up under data in the current directory, so the
    // test has to stand in its own directory while it loads.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    SDL_Surface* loaded = Own(LoadThemeImage("wdg_test/bg.png"));
    // Goes back before the picture is checked: the working directory belongs to the whole process,
    // and a failed ASSERT would otherwise leave later tests in the wrong place.
    ASSERT_EQ(chdir(previous), 0);
    free(previous);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 3);
    EXPECT_EQ(loaded->h, 2);
}

TEST_F(CoreDrawingTest, TinyAndLargeWallpapersDrawWithoutHarm) {
    for (int size : {1, 1500}) {
        SCOPED_TRACE(size);
        std::string path = WorkPath("wallpaper.png");
        SDL_Surface* picture = MarkedPicture(1, size, size);
        ASSERT_EQ(png_file::Save(picture, path), 0);
        SDL_FreeSurface(picture);
        SDL_Surface* loaded = Own(ScreenSurface.LoadWallpaperFile(path.c_str()));
        ASSERT_NE(loaded, nullptr);
        // Used as the source rectangle. It is far larger than the 1 pixel picture and smaller than
        // the 1500 pixel one, so both ways of not fitting are tried.
        SDL_Rect whole = DrawingLayer::MakeRect(0, 0, kScreenWidth, kScreenHeight);
        ScreenSurface.ClearSurface(ScreenSurface.screen);
        EXPECT_EQ(ScreenSurface.BlitTopLeft(loaded, ScreenSurface.screen, &whole), 0);
        // Only the part that fits was drawn: the screen's far corner is black
        // for the tiny one and filled for the large one.
        EXPECT_EQ(PixelAt(ScreenSurface.screen, 239, 319) != 0, size > 1);
        // Even the mark of place (0, 0) is not 0, because the picture number is part of it.
        EXPECT_NE(PixelAt(ScreenSurface.screen, 0, 0), 0u);
        std::remove(path.c_str());
    }
}

TEST_F(CoreDrawingTest, FontsAndTextFailSafely) {
    TextFont* font = ScreenSurface.LoadFont(platform::kDefaultFontPath, 16);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(ScreenSurface.FontAscent(font), 0);
    // The ascent is only the part above the baseline, so it must be less than the full height.
    EXPECT_LT(ScreenSurface.FontAscent(font), TTF_FontHeight(ScreenSurface.FontFace(font)));
    SDL_Surface* text = Own(ScreenSurface.RenderText(font, "Phone Locked", 255, 255, 255));
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->w, 0);
    EXPECT_EQ(text->format->BitsPerPixel, 32);
    // A missing file, a size of 0 or less and a missing font must each give null without printing
    // anything.
    EXPECT_EQ(CapturedStdout([] {
                  EXPECT_EQ(ScreenSurface.LoadFont("/nonexistent/font.ttf", 16), nullptr);
                  EXPECT_EQ(ScreenSurface.LoadFont(platform::kDefaultFontPath, 0), nullptr);
                  EXPECT_EQ(ScreenSurface.LoadFont(platform::kDefaultFontPath, -12), nullptr);
                  EXPECT_EQ(ScreenSurface.RenderText(nullptr, "x", 1, 2, 3), nullptr);
              }),
              "");
    // Empty text gives null just as missing text does, so a caller has to expect null even with a
    // good font.
    EXPECT_EQ(ScreenSurface.RenderText(font, nullptr, 1, 2, 3), nullptr);
    EXPECT_EQ(ScreenSurface.RenderText(font, "", 1, 2, 3), nullptr);
    ScreenSurface.CloseFont(font);
}

TEST_F(CoreDrawingTest, AFontOpenInThatSizeIsSharedUntilItsLastUserClosesIt) {
    TextFont* first = ScreenSurface.LoadFont(platform::kDefaultFontPath, 16);
    TextFont* second = ScreenSurface.LoadFont(platform::kDefaultFontPath, 16);
    TextFont* larger = ScreenSurface.LoadFont(platform::kDefaultFontPath, 20);
    ASSERT_NE(first, nullptr);
    // The same pointer comes back for the same file and size. Each LoadFont still needs its own
    // CloseFont, since only the last one ends the font.
    EXPECT_EQ(second, first);
    EXPECT_NE(larger, first);
    EXPECT_GT(TTF_FontHeight(ScreenSurface.FontFace(larger)),
              TTF_FontHeight(ScreenSurface.FontFace(first)));
    ScreenSurface.CloseFont(first);
    // Still open for its other user (under the sanitizer a closed face
    // would be a use after free here).
    EXPECT_NE(Own(ScreenSurface.RenderText(second, "Phone Locked", 255, 255, 255)), nullptr);
    EXPECT_GT(ScreenSurface.FontAscent(second), 0);
    ScreenSurface.CloseFont(second);
    ScreenSurface.CloseFont(larger);
    // Loading after the last close must open the font afresh and not hand back the closed one. The
    // address is not compared with the first, as freed memory may be reused.
    TextFont* again = ScreenSurface.LoadFont(platform::kDefaultFontPath, 16);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(ScreenSurface.FontAscent(again), 0);
    ScreenSurface.CloseFont(again);
}

// Whether two text surfaces hold the same pixels.
bool SameText(SDL_Surface* a, SDL_Surface* b) {
    // Whole rows are compared, including the bytes past the width, so the pitches must be equal
    // too. A missing surface equals nothing, not even another missing one.
    if (!a || !b || a->w != b->w || a->h != b->h || a->pitch != b->pitch) return false;
    return std::equal(static_cast<Uint8*>(a->pixels),
                      static_cast<Uint8*>(a->pixels) + static_cast<size_t>(a->pitch) * a->h,
                      static_cast<Uint8*>(b->pixels));
}

// A still screen holds no face: it closes before the program sleeps and is
// opened from the font's file again for the next text, which comes out the
// same. A file gone meanwhile gives no text, and the font keeps its ascent.
TEST_F(CoreDrawingTest, FontFacesCloseBetweenTextsAndOpenAgainFromTheFile) {
    // The test deletes the font file later on, so it works on a copy in a directory of its own.
    test_files::TempDir dir;
    const std::string path = dir.file("font.ttf");
    const auto data = test_files::ReadFile(platform::kDefaultFontPath);
    ASSERT_TRUE(data.has_value());
    test_files::WriteFile(path, *data);
    TextFont* font = ScreenSurface.LoadFont(path.c_str(), 16);
    ASSERT_NE(font, nullptr);
    const int ascent = ScreenSurface.FontAscent(font);
    SDL_Surface* first = Own(ScreenSurface.RenderText(font, "Phone Locked", 255, 255, 255));
    const int width = ScreenSurface.TextWidth(font, "Phone Locked");
    // Closes the faces but not the font: the pointer stays valid, and the next RenderText has to
    // open the face again by itself.
    ScreenSurface.CloseFontFaces();
    EXPECT_TRUE(
        SameText(first, Own(ScreenSurface.RenderText(font, "Phone Locked", 255, 255, 255))));
    ScreenSurface.CloseFontFaces();
    // Measuring must be able to reopen the face as well, without a text rendered first.
    EXPECT_EQ(ScreenSurface.TextWidth(font, "Phone Locked"), width);
    EXPECT_EQ(width, first->w);
    // The faces are closed before the file is removed. With a face still open, the text could be
    // drawn without the file and the failure would not occur.
    ScreenSurface.CloseFontFaces();
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_EQ(ScreenSurface.RenderText(font, "Phone Locked", 255, 255, 255), nullptr);
    EXPECT_EQ(ScreenSurface.TextWidth(font, "Phone Locked"), 0);
    EXPECT_EQ(ScreenSurface.FontFace(font), nullptr);
    EXPECT_EQ(ScreenSurface.FontAscent(font), ascent);
    ScreenSurface.CloseFont(font);
}

// EXPECT_EXIT runs the block in a child process, because shutting the font library would affect
// the other tests. TTF_Init calls are counted, so the loop brings the count down to one and the
// later TTF_Quit really ends the library. Codes 2 and 3 tell a failed start and a failed load from
// the crash looked for. The block ends with exit and not _exit, so that the global destructors run
// too.
TEST(CoreDrawingDeathTest, FontClosedAfterTheLibraryWasShutIsLeftAlone) {
    // At exit the widgets close their fonts after TTF_Quit has already
    // released every face; closing one then must not touch freed memory.
    EXPECT_EXIT(
        {
            if (TTF_WasInit() == 0 && TTF_Init() != 0) _exit(2);
            while (TTF_WasInit() > 1)
                TTF_Quit();
            TextFont* font = ScreenSurface.LoadFont(platform::kDefaultFontPath, 16);
            if (!font) _exit(3);
            TTF_Quit();
            ScreenSurface.CloseFont(font);
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(CoreDrawingTest, TextTooWideForASurfaceIsRefused) {
    TextFont* font = ScreenSurface.LoadFont(platform::kDefaultFontPath, 400);
    // The font itself must load at this size, so that the null below comes from the width of the
    // text.
    ASSERT_NE(font, nullptr);
    std::string line(80, 'W');
    EXPECT_EQ(ScreenSurface.RenderText(font, line.c_str(), 255, 255, 255), nullptr);
    ScreenSurface.CloseFont(font);
}

}  // namespace

namespace {

// Picture numbers for Mark: not 0, and different, so that a sampled pixel tells the old picture
// from the incoming one.
constexpr int kOld = 1;
constexpr int kNew = 2;

// What the screen shows at (x, y) in the frame of a slide at offset a.
Uint32 SlidePixel(int direction, int a, int x, int y) {
    // The old picture moves out by a pixels and the incoming one follows at its edge. From the
    // right with a = 25, columns 0 to 214 show the old picture from its column 25 on, and column
    // 215 shows column 0 of the incoming one. From the left, columns 0 to 24 show the incoming
    // columns 215 to 239. The default branch is the slide from the top.
    const int w = kScreenWidth, h = kScreenHeight;
    switch (direction) {
    case SlideFromRight: return x < w - a ? Mark(kOld, x + a, y) : Mark(kNew, x - (w - a), y);
    case SlideFromLeft: return x < a ? Mark(kNew, w - a + x, y) : Mark(kOld, x - a, y);
    case SlideFromBottom: return y < h - a ? Mark(kOld, x, y + a) : Mark(kNew, x, y - (h - a));
    default: return y < a ? Mark(kNew, x, h - a + y) : Mark(kOld, x, y - a);
    }
}

// One shown frame, sampled along the middle row and the middle column.
struct Frame {
    // The row shows sideways movement and the column movement up or down, so a wrong direction or
    // offset is seen without keeping all the pixels of each frame.
    std::vector<Uint32> row;
    std::vector<Uint32> column;
};

// Takes row 160 and column 120 of the screen. ExpectedFrame has to compute the same two lines, so
// a change here needs the same change there.
Frame Sample(SDL_Surface* s) {
    Frame f;
    for (int x = 0; x < s->w; ++x)
        f.row.push_back(PixelAt(s, x, s->h / 2));
    for (int y = 0; y < s->h; ++y)
        f.column.push_back(PixelAt(s, s->w / 2, y));
    return f;
}

Frame ExpectedFrame(int direction, int a) {
    Frame f;
    for (int x = 0; x < kScreenWidth; ++x)
        f.row.push_back(SlidePixel(direction, a, x, kScreenHeight / 2));
    for (int y = 0; y < kScreenHeight; ++y)
        f.column.push_back(SlidePixel(direction, a, kScreenWidth / 2, y));
    return f;
}

bool SameFrame(const Frame& a, const Frame& b) {
    return a.row == b.row && a.column == b.column;
}

// Each test starts with the old picture on the screen, the incoming one ready, and every flip
// recorded as a sampled frame.
class CoreSlideTest : public CoreDrawingTest {
protected:
    void SetUp() override {
        // The base must come first: it clears the screen and drops the flip callback, which would
        // undo what follows.
        CoreDrawingTest::SetUp();
        SDL_Surface* old = MarkedPicture(kOld, kScreenWidth, kScreenHeight);
        SDL_BlitSurface(old, nullptr, ScreenSurface.screen, nullptr);
        SDL_FreeSurface(old);
        incoming = Own(MarkedPicture(kNew, kScreenWidth, kScreenHeight));
        frames.clear();
        onFlip = [this](SDL_Surface* s) { frames.push_back(Sample(s)); };
    }

    // Slides and checks every frame: the intermediate ones at offsets
    // step, 2 x step, ... up to the limit, then the incoming picture whole.
    void ExpectSlide(int direction, int step, int intermediateFrames) {
        // The old picture must be on the screen before the call whenever intermediate frames are
        // expected, since they show parts of it.
        frames.clear();
        ScreenSurface.SlideScreen(direction, incoming, ScreenSurface.screen);
        // One more than the intermediate frames, for the final one. The check also keeps the loop
        // below from reading past the recorded frames.
        ASSERT_EQ(static_cast<int>(frames.size()), intermediateFrames + 1);
        for (int i = 0; i < intermediateFrames; ++i) {
            EXPECT_TRUE(SameFrame(frames[i], ExpectedFrame(direction, (i + 1) * step)))
                << "frame at offset " << (i + 1) * step;
        }
        // Frames are only sampled, so the end result is checked pixel by pixel.
        ExpectScreenShowsIncoming();
    }

    void ExpectScreenShowsIncoming() {
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                if (PixelAt(ScreenSurface.screen, x, y) != Mark(kNew, x, y)) {
                    ADD_FAILURE() << "screen differs from the incoming picture at " << x << ","
                                  << y;
                    // Stops at the first difference; otherwise a wrong picture could report up to
                    // 76800 failures.
                    return;
                }
            }
        }
    }

    // Freed by the base fixture through Own, so tests must not free it.
    SDL_Surface* incoming = nullptr;
    std::vector<Frame> frames;
};

TEST_F(CoreSlideTest, DefaultStepInEveryDirection) {
    // The default step is 25. Sideways, 240 / 25 gives 9 whole steps, the last at offset 225; up
    // or down, 320 / 25 gives 12, the last at offset 300.
    struct Case {
        int direction;
        int frames;
    } cases[] = {
        {SlideFromRight, 9},
        {SlideFromLeft, 9},
        {SlideFromBottom, 12},
        {SlideFromTop, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // The slide before ended with the incoming picture on the screen, so the old one is put
        // back for each case.
        SDL_Surface* old = MarkedPicture(kOld, kScreenWidth, kScreenHeight);
        SDL_BlitSurface(old, nullptr, ScreenSurface.screen, nullptr);
        SDL_FreeSurface(old);
        ExpectSlide(c.direction, 25, c.frames);
    }
}

TEST_F(CoreSlideTest, StepSizesDecideTheFrames) {
    // An offset equal to the full width still gets its own frame: 240 / 24 is 10, and the final
    // frame follows as the eleventh. A step of 300 is beyond the width of 240, which leaves no
    // intermediate frame, but fits once into the height of 320.
    struct Case {
        int stored;  // SETTINGS / SlideSpeed
        int step;    // the step used
        int direction;
        int frames;
    } cases[] =
        {
            {24, 24, SlideFromRight, 10},  // the last one at 240, all incoming
            {1, 1, SlideFromLeft, 240},    {1, 1, SlideFromTop, 320},
            {300, 300, SlideFromRight, 0}, {300, 300, SlideFromBottom, 1},
            {0, 25, SlideFromRight, 9},  // unusable steps fall back to the default
            {-7, 25, SlideFromBottom, 12},
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.stored << " direction " << c.direction);
        // Stored before the slide, which takes its step from this setting.
        Write(keys::SlideSpeed, c.stored);
        SDL_Surface* old = MarkedPicture(kOld, kScreenWidth, kScreenHeight);
        SDL_BlitSurface(old, nullptr, ScreenSurface.screen, nullptr);
        SDL_FreeSurface(old);
        ExpectSlide(c.direction, c.step, c.frames);
    }
}

TEST_F(CoreSlideTest, UnknownDirectionShowsOnlyTheFinalFrame) {
    for (int direction : {0, 5, -1}) {
        SCOPED_TRACE(direction);
        // No intermediate frame is expected, so the old picture need not be put back between the
        // rounds.
        ExpectSlide(direction, 25, 0);
    }
}

TEST_F(CoreSlideTest, DifferentSizesAreRefusedWithoutDrawing) {
    // Same width, but 300 rows where the screen has 320: one differing side is enough for a
    // refusal.
    SDL_Surface* shorter = Own(MarkedPicture(kNew, kScreenWidth, 300));
    // Static, because a lambda without captures can use static variables but not ordinary local
    // ones.
    static SDL_Surface* refused = nullptr;
    refused = shorter;
    Frame before = Sample(ScreenSurface.screen);
    std::string out = CapturedStdout([] {
        ScreenSurface.SlideScreen(SlideFromRight, refused, ScreenSurface.screen);
        // A missing picture is refused with the same report as one of the wrong size, so the text
        // is expected twice.
        ScreenSurface.SlideScreen(SlideFromRight, nullptr, ScreenSurface.screen);
    });
    const std::string report =
        "\n ERROR: \n >> Could not slide screen because of different sdl surface sizes.\n\n";
    EXPECT_EQ(out, report + report);
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(SameFrame(Sample(ScreenSurface.screen), before));
}

TEST_F(CoreSlideTest, FailingFlipsDoNotStopTheSlide) {
    failFlips = true;
    static SDL_Surface* picture = nullptr;
    picture = incoming;
    std::string out = CapturedStdout(
        [] { ScreenSurface.SlideScreen(SlideFromRight, picture, ScreenSurface.screen); });
    // Nine intermediate frames and the final one. They are counted although each flip fails,
    // because the callback runs before the failure is returned.
    EXPECT_EQ(frames.size(), 10u);
    // Looked for within the output and not compared whole, since more than one flip fails and
    // reports.
    EXPECT_NE(out.find("SDL_Flip function failed."), std::string::npos);
    ExpectScreenShowsIncoming();
}

}  // namespace
