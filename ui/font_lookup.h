// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <SDL_ttf.h>

// The one system font every text is drawn in, found through fontconfig and opened once per size.

// Starts finding the "simhei" font file in the background; system_font waits for it.
void start_font_lookup();

// The "simhei" font at one point size. Opened once per size for the whole process and shared;
// returns nullptr when no font file can be opened.
TTF_Font* system_font(int point_size);
