#pragma once

#include <cstddef>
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

// The file's text exactly as written: no line breaks, ", " and ": " separators, members in the
// order board, history, current, step. Values are written as they are held.
std::string encode_save(const SaveData& data);

// Reads a whole file's text. Refuses (with a short description) anything but one JSON object
// holding all four keys with values of the right shape and range; nothing partial is ever
// returned. Accepted: JSON white space anywhere between tokens, members in any order, other
// members (ignored, as long as nothing nests deeper than 8 levels). Refused on top of malformed
// JSON: a byte-order mark, NUL bytes, invalid UTF-8, and any of the four keys given twice, since
// which copy was meant cannot be known. Numbers must be JSON integers (1.0, true and "1" are
// not); -0 is an integer and reads as 0. The history must fit the board: at most 225 records,
// no point twice, each record's cell holding its colour, and "step" equal to the number of
// records. Stones without a record and the side to move are taken as given. Whatever
// encode_save writes for a state that play can reach decodes back to that state.
std::variant<SaveData, std::string> decode_save(std::string_view text);

// Writes `contents` to a temporary file beside `path`, syncs it, renames it over `path` and
// syncs the folder, so a failed write leaves the previous file intact and no temporary file
// behind. Temporary files that an earlier, killed call left beside `path` are removed first.
// Gives back the failure's description (the platform's text for errno), or nothing; once the
// rename is done the write counts as a success.
std::optional<std::string> write_file_replacing(const std::string& path, std::string_view contents);

// No save of ours comes near this; anything larger is refused unread.
inline constexpr std::size_t MAX_SAVE_FILE_BYTES = 1024 * 1024;

// Reads the whole file, byte for byte, into `contents`, or gives back the failure's description
// and leaves `contents` untouched. Only a regular file is read (a FIFO, a device or a folder is
// refused without blocking), and only one of at most `max_bytes`, also when it grows meanwhile.
std::optional<std::string> read_whole_file(const std::string& path, std::string& contents,
                                           std::size_t max_bytes = MAX_SAVE_FILE_BYTES);

// Reads and decodes the save file at `path`: the game's data, or the failure's description.
std::variant<SaveData, std::string> load_save_file(const std::string& path);
