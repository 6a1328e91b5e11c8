#include "widget_rules.h"

#include <algorithm>
#include <cstdlib>

#include "drawing_layer.h"

int ReadWidgetValue(const IntKey& key) {
    return std::clamp(Read(key), -kCoordinateLimit, kCoordinateLimit);
}

TTF_Font* LoadWidgetFont(const IntKey& sizeKey) {
    char path[256];
    Read(keys::FontPath, path, sizeof path);
    return ScreenSurface.LoadFont(path, std::min(Read(sizeKey), kMaxFontPoints));
}

SDL_Surface* RenderLine(TTF_Font* font, const char* text) {
    const TextColor color = ReadTextColor();
    return ScreenSurface.RenderText(font, text, color.r, color.g, color.b);
}

void DrawPart(SDL_Surface* source, int sx, int sy, int w, int h, SDL_Surface* target, int x,
              int y) {
    if (!source || !target) return;
    // Cut the source rectangle to the source surface, moving the
    // destination with it, then cut the destination to the target.
    const int left = std::max({0, sx, sx - x});
    const int top = std::max({0, sy, sy - y});
    const int right = std::min({source->w, sx + w, sx - x + target->w});
    const int bottom = std::min({source->h, sy + h, sy - y + target->h});
    if (right <= left || bottom <= top) return;
    SDL_Rect part = DrawingLayer::MakeRect(left, top, right - left, bottom - top);
    ScreenSurface.Blit(x + left - sx, y + top - sy, source, target, &part);
}

void DrawImage(SDL_Surface* image, int x, int y, SDL_Surface* target) {
    DrawPart(image, 0, 0, DrawingLayer::Width(image), DrawingLayer::Height(image), target, x, y);
}

void RepairWallpaper(SDL_Surface* wallpaper, int x, int y, int w, int h, SDL_Surface* target) {
    DrawPart(wallpaper, x, y, w, h, target, x, y);
}

int LimitToScreenX(int nx, int w) {
    if (nx + w > kScreenWidth) return kScreenWidth - w;
    if (nx < 0) return 0;
    return nx;
}

void UpdateMoveArea(int oldX, int oldY, int newX, int newY, int w, int h) {
    UpdateScreenRect(std::min(oldX, newX), std::min(oldY, newY), std::abs(newX - oldX) + w,
                     std::abs(newY - oldY) + h);
}
