#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Starts finding the "simhei" font file in the background; system_font waits for it.
void start_font_lookup();

// The "simhei" font at one point size. Opened once per size for the whole process and shared;
// returns nullptr when no font file can be opened.
TTF_Font* system_font(int point_size);

// Draws into one surface (the window's) with the primitives the screens need. A frame's calls
// are recorded and painted at end_frame(), or at once when surface() is asked for mid-frame, and
// a frame identical to the last one is not painted again. Rendered texts and shapes are kept as
// ready-made surfaces: one blit costs far less than rendering a text or painting a circle.
class Canvas {
public:
    explicit Canvas(SDL_Surface* target);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The surface with everything drawn so far this frame painted into it.
    SDL_Surface* surface();
    // Ends the frame: paints it unless it equals the last one. True when the surface changed
    // (or may have) and must be shown again.
    bool end_frame();
    // Makes the next end_frame() paint and report a change, for a window whose picture was lost.
    void invalidate();

    void fill(Color color);
    void fill_rect(const Rect& rect, Color color);
    void fill_rounded(const Rect& rect, int radius, Color color);
    // An outline `thickness` pixels wide drawn inside `rect`; radius 0 gives square corners.
    void outline(const Rect& rect, int thickness, int radius, Color color);
    // Lines one pixel wide, both end points included.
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

private:
    template <typename... Args>
    void record(char op, std::function<void()> paint, const Args&... args);
    void now_fill(Color color);
    void now_fill_rect(const Rect& rect, Color color);
    void now_fill_rounded(const Rect& rect, int radius, Color color);
    void now_outline(const Rect& rect, int thickness, int radius, Color color);
    void now_hline(int x1, int x2, int y, Color color);
    void now_vline(int x, int y1, int y2, Color color);
    void now_image(SDL_Surface* picture);
    void now_text(TTF_Font* font, const std::string& text, int x, int y, Color color);
    const SDL_Surface* render_text(TTF_Font* font, std::string_view text, Color color, int x);
    static std::string shape_key(int w, int h, int radius, int thickness, Color color);
    // Blits the cached shape `key` of size w x h to (x, y), painting it first with `paint`.
    void stamp(const std::string& key, int x, int y, int w, int h, const std::function<void(SDL_Renderer*)>& paint);
    void draw_circle(int cx, int cy, int r, Color color, bool filled);
    Uint32 map(Color color) const;

    SDL_Surface* target_;
    std::unordered_map<std::string, SdlPtr<SDL_Surface>> text_cache_;
    std::unordered_map<std::string, SdlPtr<SDL_Surface>> shape_cache_;
    std::unordered_map<std::string, SDL_Point> size_cache_;
    std::vector<std::function<void()>> pending_;
    std::string frame_signature_;
    std::string last_signature_;
    bool drawing_now_ = false;
    bool invalidated_ = false;
};

// Reads one pixel of a surface as (r, g, b); for tests and screenshots.
Color read_pixel(SDL_Surface* surface, int x, int y);
