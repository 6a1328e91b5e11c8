// Bitmap fonts in the keyboard's marker-row format: row 0 holds runs of cyan
// that separate the glyphs '!'..'~'; glyph g lies between run g and run g+1
// on rows 1..h-1; the bottom-left pixel gives the transparent colour.
#pragma once

#include <functional>

#include "canvas.h"
#include "png_writer.h"
#include "text_render.h"

// Each glyph is as wide as its pen advance. Ink that reaches past the advance
// is kept under the neighbouring marker runs (the keyboard draws a glyph from
// the middle of the run before it to the middle of the run after it). A colour
// key has no partial transparency, so the antialiased ink is composed over
// `background(row)`, the colour that the font's row will be drawn on; pixels
// without ink are transparent magenta.
Image8 BuildBitmapFont(const TrueTypeFont& font, const Rgba& ink,
                       const std::function<Rgba(int row)>& background);
