// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include "ui/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <map>
#include <string>

namespace {

struct FontFile {
    std::string path;
    int index = 0;
};

// Chinese for the source texts, Latin letters for the translations: one font draws both, so
// every language keeps the same sizes and positions.
bool draws_every_text(FcCharSet* charset) {
    static constexpr FcChar32 SAMPLES[] = {0x4E2D, 'A', 'Z', 'a', 'z', 0x2026};
    for (const FcChar32 sample : SAMPLES) {
        if (!FcCharSetHasChar(charset, sample)) {
            return false;
        }
    }
    return true;
}

// The file of the system font `family`, asking for Chinese coverage so that a machine without
// that family still gets a CJK font that draws Latin letters too. Empty path when nothing is found.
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
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !draws_every_text(charset)) {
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

// Fontconfig reads its whole configuration on first use, which takes tens of milliseconds;
// the lookup runs beside the window system's start-up instead of after it.
const std::shared_future<FontFile>& font_file_lookup() {
    static const auto* lookup = new std::shared_future<FontFile>(
        std::async(std::launch::async, [] { return find_font_file("simhei"); }).share());
    return *lookup;
}

}  // namespace

void start_font_lookup() {
    font_file_lookup();
}

TTF_Font* system_font(int point_size) {
    // Fonts live for the whole process: every screen and popup shares them.
    static auto* fonts = new std::map<int, TTF_Font*>;
    if (auto it = fonts->find(point_size); it != fonts->end()) {
        return it->second;
    }
    const FontFile& file = font_file_lookup().get();
    if (file.path.empty()) {
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), point_size, file.index);
    if (font != nullptr) {
        (*fonts)[point_size] = font;
    }
    return font;
}
