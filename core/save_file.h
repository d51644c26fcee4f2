#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/rules.h"

// The one-slot saved game: a single JSON object with "board", "history", "current" and "step",
// written in one fixed layout. Plain C++, no SDL.

struct SaveData {
    Board board{};
    History history;
    int current = BLACK_STONE;
    int step = 0;
    friend bool operator==(const SaveData&, const SaveData&) = default;
};

// The file's text exactly as written: no line breaks, ", " and ": " separators.
std::string encode_save(const SaveData& data);

// Reads a whole file's text. Refuses (with a description) anything but one JSON object holding
// all four keys with values of the right shape and range; nothing partial is ever returned.
std::variant<SaveData, std::string> decode_save(std::string_view text);

// Writes `contents` to a temporary file beside `path` and renames it over `path`, so a failed
// write leaves the previous file intact. Gives back the failure's description, or nothing.
std::optional<std::string> write_file_replacing(const std::string& path, std::string_view contents);

// Reads the whole file into `contents`, or gives back the failure's description.
std::optional<std::string> read_whole_file(const std::string& path, std::string& contents);
