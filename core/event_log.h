#pragma once

#include <string_view>

// Appends "[YYYY-mm-dd HH:MM:SS] content" to game_log.txt and echoes the stripped line on
// standard output. Safe from any thread; each line is written whole and is one line: controls,
// line separators and invalid bytes in `content` are written as visible escapes. Never reports
// a failure.
void write_log(std::string_view content);
