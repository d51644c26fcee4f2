#include "ui/graphics.h"

#include <SDL2_gfxPrimitives.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "core/text_util.h"

FontFile find_font_file(const std::string& family) {
    FontFile found;
    if (!FcInit()) {
        return found;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern == nullptr) {
        return found;
    }
    // Without the language the best match for an absent family is a Latin font, and every
    // Chinese text would draw as boxes.
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    if (set != nullptr) {
        for (int i = 0; i < set->nfont && found.path.empty(); ++i) {
            FcPattern* font = set->fonts[i];
            FcChar8* file = nullptr;
            FcCharSet* charset = nullptr;
            int index = 0;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
                continue;
            }
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
                !FcCharSetHasChar(charset, 0x4E2D)) {
                continue;
            }
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            found.path = reinterpret_cast<const char*>(file);
            found.index = index;
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return found;
}

TTF_Font* system_font(int point_size) {
    // Fonts live for the whole process: every screen and popup shares them.
    static auto* fonts = new std::map<int, TTF_Font*>;
    static const FontFile file = find_font_file("simhei");
    if (auto it = fonts->find(point_size); it != fonts->end()) {
        return it->second;
    }
    if (file.path.empty()) {
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), point_size, file.index);
    if (font != nullptr) {
        (*fonts)[point_size] = font;
    }
    return font;
}

Canvas::Canvas(SDL_Surface* target) : target_(target), renderer_(SDL_CreateSoftwareRenderer(target)) {}

void Canvas::set_color(Color color) {
    SDL_SetRenderDrawColor(renderer_.get(), color.r, color.g, color.b, 255);
}

void Canvas::fill(Color color) {
    set_color(color);
    SDL_RenderClear(renderer_.get());
}

void Canvas::fill_rect(const Rect& rect, Color color) {
    set_color(color);
    const SDL_Rect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRect(renderer_.get(), &r);
}

void Canvas::fill_rounded(const Rect& rect, int radius, Color color) {
    // A radius over half the height makes the library paint outside the box.
    radius = std::clamp(radius, 0, std::min(rect.w, rect.h) / 2);
    roundedBoxRGBA(renderer_.get(), static_cast<Sint16>(rect.x), static_cast<Sint16>(rect.y),
                   static_cast<Sint16>(rect.x + rect.w - 1), static_cast<Sint16>(rect.y + rect.h - 1),
                   static_cast<Sint16>(radius), color.r, color.g, color.b, 255);
}

void Canvas::outline(const Rect& rect, int thickness, int radius, Color color) {
    for (int i = 0; i < thickness && 2 * i < std::min(rect.w, rect.h); ++i) {
        const Sint16 x1 = static_cast<Sint16>(rect.x + i);
        const Sint16 y1 = static_cast<Sint16>(rect.y + i);
        const Sint16 x2 = static_cast<Sint16>(rect.x + rect.w - 1 - i);
        const Sint16 y2 = static_cast<Sint16>(rect.y + rect.h - 1 - i);
        if (radius > 0) {
            const int r = std::clamp(radius, 0, std::min(x2 - x1 + 1, y2 - y1 + 1) / 2);
            roundedRectangleRGBA(renderer_.get(), x1, y1, x2, y2, static_cast<Sint16>(r), color.r, color.g,
                                 color.b, 255);
        } else {
            rectangleRGBA(renderer_.get(), x1, y1, x2, y2, color.r, color.g, color.b, 255);
        }
    }
}

void Canvas::hline(int x1, int x2, int y, Color color) {
    hlineRGBA(renderer_.get(), static_cast<Sint16>(x1), static_cast<Sint16>(x2), static_cast<Sint16>(y), color.r,
              color.g, color.b, 255);
}

void Canvas::vline(int x, int y1, int y2, Color color) {
    vlineRGBA(renderer_.get(), static_cast<Sint16>(x), static_cast<Sint16>(y1), static_cast<Sint16>(y2), color.r,
              color.g, color.b, 255);
}

void Canvas::filled_circle(int cx, int cy, int r, Color color) {
    filledCircleRGBA(renderer_.get(), static_cast<Sint16>(cx), static_cast<Sint16>(cy), static_cast<Sint16>(r),
                     color.r, color.g, color.b, 255);
}

void Canvas::circle(int cx, int cy, int r, Color color) {
    circleRGBA(renderer_.get(), static_cast<Sint16>(cx), static_cast<Sint16>(cy), static_cast<Sint16>(r), color.r,
               color.g, color.b, 255);
}

void Canvas::image(SDL_Surface* picture) {
    if (picture == nullptr) {
        return;
    }
    flush();
    SDL_BlitSurface(picture, nullptr, target_, nullptr);
}

SDL_Point Canvas::text_size(TTF_Font* font, std::string_view text) {
    SDL_Point size{0, 0};
    if (font == nullptr || text.empty()) {
        return size;
    }
    const std::string owned(text);
    if (TTF_SizeUTF8(font, owned.c_str(), &size.x, &size.y) != 0) {
        return SDL_Point{0, 0};
    }
    return size;
}

const Canvas::CachedText* Canvas::render_text(TTF_Font* font, std::string_view text, Color color, int x) {
    std::string key(reinterpret_cast<const char*>(&font), sizeof font);
    key.push_back(static_cast<char>(color.r));
    key.push_back(static_cast<char>(color.g));
    key.push_back(static_cast<char>(color.b));
    key.append(text);
    // Only long texts can be cut at the window's edge, which depends on where they start.
    const bool long_text = text.size() > 256;
    if (long_text) {
        key += "@" + std::to_string(x);
    }
    if (auto it = text_cache_.find(key); it != text_cache_.end()) {
        return &it->second;
    }

    // A very long text would need a surface of gigabytes; what lies past the window's right
    // edge cannot be seen, so render only the part that reaches it.
    std::string visible(text);
    const SDL_Point full = long_text ? text_size(font, visible) : SDL_Point{0, 0};
    if (full.x > 2 * WIDTH) {
        size_t keep = 0;
        std::string prefix;
        for (size_t i = 0; i < visible.size();) {
            size_t next = i + 1;
            while (next < visible.size() && (static_cast<unsigned char>(visible[next]) & 0xC0) == 0x80) {
                ++next;
            }
            prefix.assign(visible, 0, next);
            keep = next;
            if (x + text_size(font, prefix).x > WIDTH) {
                break;
            }
            i = next;
        }
        visible.resize(keep);
    }

    CachedText entry;
    SdlPtr<SDL_Surface> surface(
        TTF_RenderUTF8_Blended(font, visible.c_str(), SDL_Color{color.r, color.g, color.b, 255}));
    if (!surface) {
        return nullptr;
    }
    entry.texture.reset(SDL_CreateTextureFromSurface(renderer_.get(), surface.get()));
    if (!entry.texture) {
        return nullptr;
    }
    entry.size = full.x > 2 * WIDTH ? full : SDL_Point{surface->w, surface->h};
    entry.size.y = surface->h;
    if (text_cache_.size() >= 256) {
        text_cache_.clear();
    }
    return &text_cache_.emplace(std::move(key), std::move(entry)).first->second;
}

SDL_Point Canvas::text(TTF_Font* font, std::string_view text, int x, int y, Color color) {
    if (font == nullptr || text.empty()) {
        return SDL_Point{0, 0};
    }
    const CachedText* cached = render_text(font, text, color, x);
    if (cached == nullptr) {
        return SDL_Point{0, 0};
    }
    int w = 0;
    int h = 0;
    SDL_QueryTexture(cached->texture.get(), nullptr, nullptr, &w, &h);
    const SDL_Rect destination{x, y, w, h};
    SDL_RenderCopy(renderer_.get(), cached->texture.get(), nullptr, &destination);
    return cached->size;
}

void Canvas::flush() {
    SDL_RenderFlush(renderer_.get());
}

Color read_pixel(SDL_Surface* surface, int x, int y) {
    Color color;
    if (surface == nullptr || x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
        return color;
    }
    SDL_LockSurface(surface);
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 pixel = 0;
    const int bpp = surface->format->BytesPerPixel;
    SDL_memcpy(&pixel, row + x * bpp, static_cast<size_t>(bpp));
    SDL_UnlockSurface(surface);
    SDL_GetRGB(pixel, surface->format, &color.r, &color.g, &color.b);
    return color;
}
