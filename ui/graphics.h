#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/constants.h"

// SDL resources with one owner each, and the drawing primitives every screen uses.

struct SdlDeleter {
    void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
    void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
    void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
};

template <typename T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // Left and top edges belong to the rectangle, right and bottom edges do not.
    bool contains(int px, int py) const { return x <= px && px < x + w && y <= py && py < y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct FontFile {
    std::string path;
    int index = 0;
};

// Finds the file of the system font `family` through fontconfig, asking for Chinese coverage so
// that a machine without that family still gets a CJK font. Empty path when nothing is found.
FontFile find_font_file(const std::string& family);

// The "simhei" font at one point size. Opened once per size for the whole process and shared;
// returns nullptr when no font file can be opened.
TTF_Font* system_font(int point_size);

// A software renderer drawing straight into one surface (the window's), with the primitives
// the screens need. Rendered texts are kept in a small cache, since most labels repeat every
// frame.
class Canvas {
public:
    explicit Canvas(SDL_Surface* target);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    SDL_Surface* surface() const { return target_; }
    SDL_Renderer* renderer() const { return renderer_.get(); }

    void fill(Color color);
    void fill_rect(const Rect& rect, Color color);
    void fill_rounded(const Rect& rect, int radius, Color color);
    // An outline `thickness` pixels wide drawn inside `rect`; radius 0 gives square corners.
    void outline(const Rect& rect, int thickness, int radius, Color color);
    void hline(int x1, int x2, int y, Color color);
    void vline(int x, int y1, int y2, Color color);
    void filled_circle(int cx, int cy, int r, Color color);
    void circle(int cx, int cy, int r, Color color);
    // Copies a picture of the surface's size to (0, 0).
    void image(SDL_Surface* picture);

    // Size of `text` rendered in `font`; (0, 0) for an empty text or no font.
    SDL_Point text_size(TTF_Font* font, std::string_view text);
    // Draws `text` with its top-left corner at (x, y), anti-aliased, and returns its size.
    SDL_Point text(TTF_Font* font, std::string_view text, int x, int y, Color color);

    // Makes every drawing call so far visible in the surface's pixels.
    void flush();

private:
    struct CachedText {
        SdlPtr<SDL_Texture> texture;
        SDL_Point size{0, 0};
    };
    const CachedText* render_text(TTF_Font* font, std::string_view text, Color color, int x);
    void set_color(Color color);

    SDL_Surface* target_;
    SdlPtr<SDL_Renderer> renderer_;
    std::unordered_map<std::string, CachedText> text_cache_;
};

// Reads one pixel of a surface as (r, g, b); for tests and screenshots.
Color read_pixel(SDL_Surface* surface, int x, int y);
