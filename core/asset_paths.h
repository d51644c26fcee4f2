#pragma once

#include <string>

#include "core/constants.h"

// Where start-up reads the background picture and music. The defaults are relative to the
// working folder; an installed game reads them from its own data folder instead.
struct AssetPaths {
    std::string picture = BG_IMG_PATH;
    std::string music = BG_MUSIC_PATH;
    friend bool operator==(const AssetPaths&, const AssetPaths&) = default;
};
