// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Cuts a received byte stream into text lines, without touching a socket. Bytes are split at
// 0x0A before any decoding, so a character or a line split across reads comes out whole; the
// unfinished tail waits for the next feed. Each complete line is checked as strict UTF-8: an
// invalid one is dropped and reported, and the lines around it still come out. Two things are
// fatal for the stream, and the connection should be dropped: a line longer than
// MAX_LINE_BYTES (the line feed not counted), which will never end, and more than
// MAX_INVALID_LINES_IN_A_ROW invalid lines with no line taken between them, which is a peer
// that does not speak the protocol.
class LineFramer {
public:
    static constexpr std::size_t MAX_LINE_BYTES = 65536;
    static constexpr int MAX_INVALID_LINES_IN_A_ROW = 16;
    static constexpr const char* INVALID_UTF8_ERROR = "Invalid UTF-8 in received line";
    static constexpr const char* TOO_LONG_ERROR = "Line longer than 65536 bytes without a line feed";
    static constexpr const char* TOO_MANY_INVALID_ERROR = "More than 16 invalid UTF-8 lines in a row";

    struct FeedResult {
        // Complete lines, stripped, empty ones left out, in the order received.
        std::vector<std::string> lines;
        // One description per dropped line, then TOO_LONG_ERROR or TOO_MANY_INVALID_ERROR
        // when the stream broke.
        std::vector<std::string> errors;
        // The stream broke; the framer takes no more bytes.
        bool broken = false;
    };

    // A smaller limit is for tests and fuzzing, which cannot easily reach 64 KiB.
    explicit LineFramer(std::size_t max_line_bytes = MAX_LINE_BYTES) : max_line_bytes_(max_line_bytes) {}

    FeedResult feed(std::string_view bytes);

    // Bytes of the unfinished line held for the next feed.
    std::size_t pending_bytes() const { return tail_.size(); }

private:
    void take_line(std::string_view raw, FeedResult& out);
    void break_stream(const char* error, FeedResult& out);

    std::size_t max_line_bytes_;
    std::string tail_;
    int invalid_in_a_row_ = 0;
    bool broken_ = false;
};
