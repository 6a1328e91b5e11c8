// Colours and helpers shared by the images of the default theme.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas.h"
#include "png_writer.h"
#include "text_render.h"
#include "theme.h"

namespace style {

inline const Rgba kWhite = Rgb255(255, 255, 255);
inline const Rgba kAccent = Rgb255(64, 168, 245);
inline const Rgba kGlassTop = Rgb255(30, 36, 58, 0.92f);
inline const Rgba kGlassBottom = Rgb255(14, 18, 32, 0.90f);
inline const Rgba kButtonTop = Rgb255(84, 94, 122);
inline const Rgba kButtonBottom = Rgb255(52, 58, 80);
inline const Rgba kPressedTop = Rgb255(84, 182, 250);
inline const Rgba kPressedBottom = Rgb255(30, 112, 204);

// The open fonts of the theme, by typeface and point size.
class FontSet {
public:
    explicit FontSet(ThemeFonts paths) : paths_(std::move(paths)) {}
    const TrueTypeFont& Regular(int size);
    const TrueTypeFont& Bold(int size);
    // Empty when every font asked for so far opened.
    const std::string& Error() const { return error_; }

private:
    const TrueTypeFont& Open(const std::string& path, int size);
    ThemeFonts paths_;
    std::vector<std::pair<std::string, std::unique_ptr<TrueTypeFont>>> open_;
    std::string error_;
};

// Adds an image to the theme's files as `path` (relative to the data
// directory), with its alpha channel unless told otherwise; a canvas is
// quantised first.
void AddImage(std::vector<ThemeFile>* files, std::string path, Image8 image,
              PngChannels channels = PngChannels::Rgba);
void AddImage(std::vector<ThemeFile>* files, std::string path, const Canvas& c,
              PngChannels channels = PngChannels::Rgba);

// A rounded button face with a top highlight and a bottom shadow line.
void DrawButtonFace(Canvas& c, float x0, float y0, float x1, float y1, float radius,
                    const Rgba& top, const Rgba& bottom);

// A w x h button with fully rounded ends, normal or pressed: its face and a
// light outline, ready for its label.
Canvas PillButton(int w, int h, bool pressed);

// A horizontal line whose alpha fades in and out over `fade` columns at its ends.
void DrawFadedLine(Canvas& c, int y, int x0, int x1, int fade, const Rgba& colour);

// An image for a colour-keyed surface: every pixel either fully transparent
// magenta or opaque. Antialiased edges are composed over the colour that will
// lie under them (underlay, by row), since a colour key has no partial alpha.
Image8 Keyed(const Canvas& c, const std::function<Rgba(int row)>& underlay);

}  // namespace style

// Each group of images adds its files to the list.
void AddWidgetImages(style::FontSet& fonts, std::vector<ThemeFile>* files);
void AddSettingsImages(style::FontSet& fonts, std::vector<ThemeFile>* files);
void AddKeyboardImages(style::FontSet& fonts, std::vector<ThemeFile>* files);
void AddWallpaper(std::vector<ThemeFile>* files);
