/*
 * Checks the text form of a saved game and its handling on disk. Helpers build JSON by hand, so
 * encode_save is compared with an independent text and decode_save can be fed damage that the
 * encoder would not write. Both return to one reference game of two moves, kept as text by
 * two_moves_members() and as data by two_moves(), and many cases are one edit away from it. The
 * SaveFiles tests then run write_file_replacing, read_whole_file and load_save_file in a temporary
 * folder, comparing snapshots of the whole folder to show what a write changed. Tests that alter
 * process limits, the umask or folder permissions put them back before they end.
 */
#include "core/save_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// ---- Building file texts independently of encode_save ----

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i ? ", " : "") + items[i];
    }
    return "[" + out + "]";
}

// A board of `rows` rows of `width` zeros, with the cells named by (x, y) given other texts.
std::string board_json(const std::map<std::pair<int, int>, std::string>& cells = {}, int rows = 15, int width = 15) {
    // Cell texts are pasted in unchecked, so a test can place "1.0", "null" or "\"1\"" where a
    // number belongs. A key outside `rows` by `width` is ignored without notice. With the default
    // size each untouched row is 45 characters long, a length the "row not an array" case below
    // relies on.
    std::vector<std::string> lines;
    for (int y = 0; y < rows; ++y) {
        std::vector<std::string> row;
        for (int x = 0; x < width; ++x) {
            // Keys are (x, y) although rows are the outer list: {4, 3} changes the fifth cell of
            // the fourth row, which error texts call "board"[3][4].
            const auto it = cells.find({x, y});
            row.push_back(it == cells.end() ? "0" : it->second);
        }
        lines.push_back(join(row));
    }
    return join(lines);
}

using Members = std::vector<std::pair<std::string, std::string>>;

// Must stay above TWO_MOVES_FILE: globals in one source file are initialised in order of
// definition, and building that text reads this map.
const std::map<std::pair<int, int>, std::string> TWO_STONES{{{7, 7}, "1"}, {{6, 6}, "2"}};

// The members of a game where black played (7, 7) and white (6, 6), as texts.
Members two_moves_members() {
    // The order of members matters twice: the byte-exact encoding tests compare against it, and
    // the escaped-key case picks "step" by its index, 3.
    return {{"board", board_json(TWO_STONES)}, {"history", "[[7, 7, 1], [6, 6, 2]]"}, {"current", "1"}, {"step", "2"}};
}

// Keys and values go in as they are, without escaping or checks for repeats. That lets callers
// write escaped or doubled keys, but a string value has to bring its own quotes.
std::string object_of(const Members& members) {
    std::string out = "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        out += (i ? ", \"" : "\"") + members[i].first + "\": " + members[i].second;
    }
    return out + "}";
}

// Gives the two-move game with one member's value replaced. A key that is not among the four
// changes nothing, so a misspelt key would leave a test with a valid file.
Members with(const std::string& key, const std::string& value) {
    Members members = two_moves_members();
    for (auto& [k, v] : members) {
        if (k == key) {
            v = value;
        }
    }
    return members;
}

// Gives the two-move game with one member left out, for the missing-key cases.
Members without(const std::string& key) {
    Members members = two_moves_members();
    std::erase_if(members, [&](const auto& m) { return m.first == key; });
    return members;
}

// Appends a member without looking for the key first. A new key makes an extra member, while one
// of the four existing keys makes a duplicate, which is how the "board twice" and "step twice"
// cases are built.
Members plus(const std::string& key, const std::string& value) {
    Members members = two_moves_members();
    members.emplace_back(key, value);
    return members;
}

// A depth of 2 gives [[]]. As a member of the game object the arrays sit one level deeper, so
// nested_arrays(7) reaches 8 levels in all and is accepted, and nested_arrays(8) reaches 9 and is
// refused.
std::string nested_arrays(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// A depth of 2 gives {"a": {"a": 0}}. This covers object nesting separately from array nesting.
std::string nested_objects(int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i) {
        out += "{\"a\": ";
    }
    out += "0";
    return out + std::string(static_cast<std::size_t>(depth), '}');
}

// Puts `gap` after every opening bracket, comma and colon and before every closing bracket.
std::string spread(const std::string& text, const std::string& gap) {
    // Works character by character and does not recognise strings, so it suits only texts whose
    // keys and string values hold no brackets, commas or colons, as is true of TWO_MOVES_FILE. For
    // example, [1,2] becomes [ gap 1, gap 2 gap ].
    std::string out;
    for (char c : text) {
        if (c == ']' || c == '}') {
            out += gap;
        }
        out += c;
        if (c == '[' || c == '{' || c == ',' || c == ':') {
            out += gap;
        }
    }
    return out;
}

// The same game as two_moves_members(), as data. The two have to be changed together, since
// encoding this must give TWO_MOVES_FILE and decoding that text must give this.
SaveData two_moves() {
    SaveData data;
    // The board is indexed [y][x], whereas a history record is {x, y, colour}. Both stones here
    // lie on the diagonal, so this game cannot reveal swapped coordinates; later tests use corners
    // for that.
    data.board[7][7] = BLACK_STONE;
    data.board[6][6] = WHITE_STONE;
    data.history = {{7, 7, BLACK_STONE}, {6, 6, WHITE_STONE}};
    data.current = BLACK_STONE;
    data.step = 2;
    return data;
}

const std::string TWO_MOVES_FILE = object_of(two_moves_members());

// All 225 points taken row by row, without five in a row anywhere: pairs of columns alternate
// colours and each row shifts the pattern by two.
SaveData full_board() {
    SaveData data;
    for (int y = 0; y < BOARD_SIZE; ++y) {
        for (int x = 0; x < BOARD_SIZE; ++x) {
            // Integer division by 2 makes the column pairs and the remainder picks 1 or 2. At y =
            // 0, x = 0 and 1 give 1, and x = 2 gives 2 / 2 % 2 + 1 = 2. At y = 1 the added 2 swaps
            // the colours. At y = 2 and 3 the added 1 also moves the pairs by one column, so at y
            // = 2 x = 0 gives 1 but x = 1 already gives 2.
            const int color = ((x + 2 * (y % 2) + (y / 2) % 2) / 2) % 2 + 1;
            data.board[y][x] = color;
            data.history.push_back({x, y, color});
        }
    }
    data.current = WHITE_STONE;
    // Has to equal the number of records, 15 * 15 = 225, or decode_save would refuse the board.
    data.step = BOARD_SIZE * BOARD_SIZE;
    return data;
}

// ---- Encoding ----

TEST(EncodeSave, EmptyGameIsByteExact) {
    // The expected text is assembled from zeros here rather than through board_json, so a mistake
    // in that helper cannot hide one in the encoder.
    const std::string zeros_row = join(std::vector<std::string>(15, "0"));
    const std::string expected = "{\"board\": " + join(std::vector<std::string>(15, zeros_row)) +
                                 ", \"history\": [], \"current\": 1, \"step\": 0}";

    const std::string text = encode_save(SaveData{});

    // A row is 15 digits, 14 separators of 2 and 2 brackets, 45 in all. The board is 15 * 45 + 14
    // * 2 + 2 = 705, the text before it 10 and the text after it 41, which makes 756.
    EXPECT_EQ(text.size(), 756u);
    EXPECT_EQ(text, expected);
}

TEST(EncodeSave, TwoMovesAreByteExact) {
    const std::string text = encode_save(two_moves());

    // Two records turn the 2 characters of [] into 9 + 2 + 9 + 2 = 22, so the text grows by 20
    // from the empty game's 756.
    EXPECT_EQ(text.size(), 776u);
    // The checks of the start and end come before the full comparison because they print a short
    // piece of the text on failure, which is easier to read than two texts of 776 characters.
    EXPECT_TRUE(text.starts_with("{\"board\": [[0, 0, 0,")) << text.substr(0, 30);
    EXPECT_TRUE(text.ends_with("], \"history\": [[7, 7, 1], [6, 6, 2]], \"current\": 1, \"step\": 2}"))
        << text.substr(text.size() - 70);
    EXPECT_EQ(text, TWO_MOVES_FILE);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(EncodeSave, RoundTripsThroughDecode) {
    SaveData stones_without_records = two_moves();
    // These two stones sit in opposite corners off the main diagonal and differ in colour, so an
    // encoder or decoder that swapped rows and columns on one side would give a different board.
    stones_without_records.board[0][14] = WHITE_STONE;
    stones_without_records.board[14][0] = BLACK_STONE;

    const struct {
        const char* name;
        SaveData data;
    } cases[] = {
        {"empty game", SaveData{}},
        {"two moves", two_moves()},
        {"full board, every point recorded", full_board()},
        {"stones without records", stones_without_records},
    };
    for (const auto& c : cases) {
        const auto decoded = decode_save(encode_save(c.data));
        // The error text on the right is fetched only if the assertion fails, so std::get does not
        // throw when the variant holds a SaveData. The same form is used throughout these tests.
        ASSERT_TRUE(std::holds_alternative<SaveData>(decoded)) << c.name << ": " << std::get<std::string>(decoded);
        EXPECT_EQ(std::get<SaveData>(decoded), c.data) << c.name;
    }
}

// ---- Decoding ----

TEST(DecodeSave, AcceptsVariantsOfTheSameGame) {
    Members reversed = two_moves_members();
    std::reverse(reversed.begin(), reversed.end());
    Members escaped_key = two_moves_members();
    escaped_key[3].first = "\\u0073tep";

    const struct {
        const char* name;
        // Each text must decode to exactly two_moves(). Unknown members are ignored, even when
        // repeated or when they hold a nested "board", and white space and member order carry no
        // meaning. A cell of -0 counts as 0, unlike "current" below, where zero itself is out of
        // range.
        std::string text;
    } cases[] = {
        {"as written", TWO_MOVES_FILE},
        {"members reversed", object_of(reversed)},
        {"extra text member", object_of(plus("note", "\"存档 ☃ \\u00e9\""))},
        {"extra object member", object_of(plus("meta", "{\"v\": [1, 2.5, null, true, false, {}], \"board\": 9}"))},
        {"unknown key given twice", object_of(plus("note", "1")).insert(1, "\"note\": 0, ")},
        {"pretty-printed", spread(TWO_MOVES_FILE, "\n    ")},
        {"CRLF and tabs", spread(TWO_MOVES_FILE, "\r\n\t")},
        {"no spaces at all",
         [] {
             std::string t = TWO_MOVES_FILE;
             // Removing every space is harmless because no key in this text contains one.
             std::erase(t, ' ');
             return t;
         }()},
        {"trailing newline", TWO_MOVES_FILE + "\n"},
        {"white space around the value", " \t\r\n" + TWO_MOVES_FILE + " \r\n\t "},
        {"minus zero in an empty cell",
         object_of(with("board", board_json({{{7, 7}, "1"}, {{6, 6}, "2"}, {{0, 0}, "-0"}})))},
        {"escaped key name", object_of(escaped_key)},
        {"extra member nesting to the limit", object_of(plus("deep", nested_arrays(7)))},
    };
    for (const auto& c : cases) {
        const auto decoded = decode_save(c.text);
        ASSERT_TRUE(std::holds_alternative<SaveData>(decoded)) << c.name << ": " << std::get<std::string>(decoded);
        EXPECT_EQ(std::get<SaveData>(decoded), two_moves()) << c.name;
    }
}

TEST(DecodeSave, RefusesHistoriesThatDoNotFitTheBoard) {
    // 226 records: the full board's, then one more on a point already taken.
    SaveData overfull = full_board();
    // The repeated first record also breaks the one-record-per-point rule, but the expected
    // message is the one about the count, so the length has to be checked before the points.
    overfull.history.push_back(overfull.history.front());
    overfull.step = 225;  // the largest count "step" may hold
    SaveData duplicate = two_moves();
    duplicate.history.push_back({7, 7, BLACK_STONE});
    // Raised to match the three records, so that the repeated point is the only thing wrong.
    duplicate.step = 3;
    SaveData on_empty = two_moves();
    // Clears the stone but keeps its record, history[1], so that record now points at an empty
    // cell.
    on_empty.board[6][6] = EMPTY;
    SaveData other_colour = two_moves();
    other_colour.board[7][7] = WHITE_STONE;
    SaveData step_over = two_moves();
    step_over.step = 3;
    SaveData step_under = two_moves();
    step_under.step = 1;
    SaveData step_zero = two_moves();
    step_zero.step = 0;
    SaveData stones_but_no_step = SaveData{};
    stones_but_no_step.step = 2;

    const struct {
        const char* name;
        SaveData data;
        // The messages name records by index from 0 and points as (x, y). For a duplicate the
        // later record comes first: [2] falls on the point of [0].
        std::string error_part;
    } cases[] = {
        {"226 records", overfull, "超过225条"},
        {"two records on one point", duplicate, "\"history\"[2]与\"history\"[0]落在同一点(7,7)"},
        {"record on an empty cell", on_empty, "\"history\"[1]的点(6,6)在棋盘上不是白子"},
        {"record on a stone of the other colour", other_colour, "\"history\"[0]的点(7,7)在棋盘上不是黑子"},
        {"step one more than the records", step_over, "\"step\"为3，与2条记录不符"},
        {"step one less than the records", step_under, "\"step\"为1，与2条记录不符"},
        {"step 0 with two records", step_zero, "与2条记录不符"},
        {"step 2 with no records", stones_but_no_step, "\"step\"为2，与0条记录不符"},
    };
    for (const auto& c : cases) {
        // The faulty data goes through encode_save, which writes it without objecting. Refusing a
        // game that contradicts itself is the work of decode_save.
        const auto decoded = decode_save(encode_save(c.data));
        ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << c.name << " was accepted";
        const std::string& error = std::get<std::string>(decoded);
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.name << ": got \"" << error << "\"";
    }
}

TEST(DecodeSave, TakesStonesWithoutRecordsAndAnySideToMove) {
    // Only the records are held to the board: a stone nobody recorded, and white to move after
    // an even number of stones, are both taken as given.
    const std::string text = object_of({{"board", board_json({{{7, 7}, "1"}, {{6, 6}, "2"}, {{0, 14}, "1"}})},
                                        {"history", "[[7, 7, 1], [6, 6, 2]]"},
                                        {"current", "2"},
                                        {"step", "2"}});

    const auto decoded = decode_save(text);

    ASSERT_TRUE(std::holds_alternative<SaveData>(decoded)) << std::get<std::string>(decoded);
    SaveData expected = two_moves();
    // The cell key (0, 14) means x = 0 and y = 14, so the stone belongs in row 14, column 0.
    expected.board[14][0] = BLACK_STONE;
    expected.current = WHITE_STONE;
    EXPECT_EQ(std::get<SaveData>(decoded), expected);
}

TEST(DecodeSave, RefusesDamagedFiles) {
    const struct {
        const char* name;
        // Texts with a NUL use the s suffix, which keeps the full length of the literal; a plain C
        // string would end at the NUL and the case would test nothing. Most other texts are the
        // valid game with one thing changed, so a refusal can be put down to that change.
        std::string text;
        // A part of the message that shows which check refused the text. Positions are row first:
        // the bad cell at x = 4, y = 3 must be reported as "board"[3][4], and when all rows have
        // the wrong width the first one, "board"[0], is named. The huge cells would pass if cut to
        // a smaller type: 18446744073709551617 is 2^64 + 1 and 4294967297 is 2^32 + 1, both
        // wrapping to 1, and -4294967296 wraps to 0 in 32 bits.
        std::string error_part;
    } cases[] = {
        // Not one JSON object.
        {"empty file", "", "JSON"},
        {"only white space", " \n", "JSON"},
        {"array", "[]", "对象"},
        {"null", "null", "对象"},
        {"number", "7", "对象"},
        {"text after the object", TWO_MOVES_FILE + "x", "JSON"},
        {"two objects", TWO_MOVES_FILE + " " + TWO_MOVES_FILE, "JSON"},
        {"truncated", TWO_MOVES_FILE.substr(0, 400), "JSON"},
        {"comment", "/* c */" + TWO_MOVES_FILE, "JSON"},
        {"trailing comma", std::string(TWO_MOVES_FILE).insert(TWO_MOVES_FILE.size() - 1, ","), "JSON"},
        // Bytes no save of ours holds.
        {"byte-order mark", "\xEF\xBB\xBF" + TWO_MOVES_FILE, "BOM"},
        {"NUL after the object", TWO_MOVES_FILE + "\0"s, "NUL"},
        {"NUL inside a string", object_of(plus("note", "\"a\0b\""s)), "NUL"},
        {"NUL before the object", "\0"s + TWO_MOVES_FILE, "NUL"},
        {"invalid UTF-8 in a string", object_of(plus("note", "\"\xC3\x28\"")), "UTF-8"},
        {"overlong UTF-8", object_of(plus("note", "\"\xC0\xAF\"")), "UTF-8"},
        {"UTF-8 surrogate", object_of(plus("note", "\"\xED\xA0\x80\"")), "UTF-8"},
        {"cut UTF-8 at the end", TWO_MOVES_FILE + "\xE4\xB8", "UTF-8"},
        // Nesting that could exhaust the stack when the tree is copied or destroyed.
        {"10000 nested arrays as a member", object_of(plus("deep", nested_arrays(10000))), "嵌套"},
        {"10000 nested objects as a member", object_of(plus("deep", nested_objects(10000))), "嵌套"},
        {"10000 nested arrays alone", nested_arrays(10000), "嵌套"},
        {"10000 unclosed arrays", std::string(10000, '['), ""},
        {"one level past the limit", object_of(plus("deep", nested_arrays(8))), "嵌套"},
        // Missing or doubled keys.
        {"no board", object_of(without("board")), "缺少\"board\""},
        {"no history", object_of(without("history")), "缺少\"history\""},
        {"no current", object_of(without("current")), "缺少\"current\""},
        {"no step", object_of(without("step")), "缺少\"step\""},
        {"key in other case", std::string(TWO_MOVES_FILE).replace(2, 5, "Board"), "缺少\"board\""},
        {"key nested one level down", "{\"game\": " + TWO_MOVES_FILE + "}", "缺少\"board\""},
        {"board twice", object_of(plus("board", board_json())), "\"board\"出现"},
        {"step twice with the same value", object_of(plus("step", "2")), "\"step\"出现"},
        {"step twice, once escaped", object_of(plus("\\u0073tep", "2")), "\"step\"出现"},
        // Board of the wrong shape.
        {"board not an array", object_of(with("board", "{}")), "\"board\""},
        {"board of 14 rows", object_of(with("board", board_json({}, 14))), "\"board\""},
        {"board of 16 rows", object_of(with("board", board_json({}, 16))), "\"board\""},
        {"rows of 16 cells", object_of(with("board", board_json({}, 15, 16))), "\"board\"[0]"},
        {"rows of 14 cells", object_of(with("board", board_json({}, 15, 14))), "\"board\"[0]"},
        {"last row too long", object_of(with("board", board_json().insert(board_json().size() - 2, ", 0"))),
         "\"board\"[14]"},
        {"row not an array", object_of(with("board", board_json().replace(1, 45, "0"))), "\"board\"[0]"},
        {"cell 3", object_of(with("board", board_json({{{4, 3}, "3"}}))), "\"board\"[3][4]"},
        {"cell -1", object_of(with("board", board_json({{{14, 14}, "-1"}}))), "\"board\"[14][14]"},
        {"cell 1.0", object_of(with("board", board_json({{{0, 0}, "1.0"}}))), "\"board\"[0][0]"},
        {"cell 1e0", object_of(with("board", board_json({{{0, 0}, "1e0"}}))), "\"board\"[0][0]"},
        {"cell \"1\"", object_of(with("board", board_json({{{0, 0}, "\"1\""}}))), "\"board\"[0][0]"},
        {"cell true", object_of(with("board", board_json({{{0, 0}, "true"}}))), "\"board\"[0][0]"},
        {"cell null", object_of(with("board", board_json({{{0, 0}, "null"}}))), "\"board\"[0][0]"},
        {"cell past 64 bits", object_of(with("board", board_json({{{0, 0}, "18446744073709551617"}}))),
         "\"board\"[0][0]"},
        {"cell 2^32 + 1", object_of(with("board", board_json({{{0, 0}, "4294967297"}}))), "\"board\"[0][0]"},
        {"cell -2^32", object_of(with("board", board_json({{{0, 0}, "-4294967296"}}))), "\"board\"[0][0]"},
        // History records of the wrong shape.
        {"history an object", object_of(with("history", "{}")), "\"history\""},
        {"record of 2", object_of(with("history", "[[7, 7, 1], [6, 6]]")), "\"history\"[1]"},
        {"record of 4", object_of(with("history", "[[7, 7, 1, 0]]")), "\"history\"[0]"},
        {"record not an array", object_of(with("history", "[7]")), "\"history\"[0]"},
        {"x 15", object_of(with("history", "[[15, 7, 1]]")), "\"history\"[0]"},
        {"x -1", object_of(with("history", "[[-1, 7, 1]]")), "\"history\"[0]"},
        {"y -1", object_of(with("history", "[[7, -1, 1]]")), "\"history\"[0]"},
        {"y 15", object_of(with("history", "[[7, 15, 1]]")), "\"history\"[0]"},
        {"x 7.0", object_of(with("history", "[[7.0, 7, 1]]")), "\"history\"[0]"},
        {"color 0", object_of(with("history", "[[7, 7, 0]]")), "\"history\"[0]"},
        {"color 3", object_of(with("history", "[[7, 7, 3]]")), "\"history\"[0]"},
        {"color \"1\"", object_of(with("history", "[[7, 7, \"1\"]]")), "\"history\"[0]"},
        // Side to move and step count.
        {"current 0", object_of(with("current", "0")), "\"current\""},
        {"current 3", object_of(with("current", "3")), "\"current\""},
        {"current -0", object_of(with("current", "-0")), "\"current\""},
        {"current \"1\"", object_of(with("current", "\"1\"")), "\"current\""},
        {"current 1.0", object_of(with("current", "1.0")), "\"current\""},
        {"current true", object_of(with("current", "true")), "\"current\""},
        {"step -1", object_of(with("step", "-1")), "\"step\""},
        {"step 226", object_of(with("step", "226")), "\"step\""},
        {"step 2.5", object_of(with("step", "2.5")), "\"step\""},
        {"step \"2\"", object_of(with("step", "\"2\"")), "\"step\""},
        {"step null", object_of(with("step", "null")), "\"step\""},
    };
    for (const auto& c : cases) {
        const auto decoded = decode_save(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << c.name << " was accepted";
        const std::string& error = std::get<std::string>(decoded);
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.name << ": got \"" << error << "\"";
    }
}

TEST(DecodeSave, AcceptsTheBoundaryValues) {
    // Stones fill the four corners, where x and y take their extremes 0 and 14. The two corners
    // with x different from y hold different colours, so swapped coordinates would fail the checks
    // below.
    const std::string text =
        object_of({{"board", board_json({{{0, 0}, "2"}, {{14, 14}, "1"}, {{0, 14}, "1"}, {{14, 0}, "2"}})},
                   {"history", "[[0, 0, 2], [14, 14, 1], [0, 14, 1], [14, 0, 2]]"},
                   {"current", "2"},
                   {"step", "4"}});

    const auto decoded = decode_save(text);

    ASSERT_TRUE(std::holds_alternative<SaveData>(decoded)) << std::get<std::string>(decoded);
    const SaveData& data = std::get<SaveData>(decoded);
    EXPECT_EQ(data.board[0][0], 2);
    EXPECT_EQ(data.board[14][14], 1);
    EXPECT_EQ(data.board[14][0], 1);
    EXPECT_EQ(data.board[0][14], 2);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators between macro arguments.
    EXPECT_EQ(data.history, (History{{0, 0, 2}, {14, 14, 1}, {0, 14, 1}, {14, 0, 2}}));
    EXPECT_EQ(data.current, 2);
    EXPECT_EQ(data.step, 4);

    // The largest step count there can be: every point recorded.
    const auto full = decode_save(encode_save(full_board()));
    ASSERT_TRUE(std::holds_alternative<SaveData>(full)) << std::get<std::string>(full);
    EXPECT_EQ(std::get<SaveData>(full).step, 225);
}

// ---- Files ----

// Every file and folder under `root` with its bytes, to show that a failure left no trace.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // Maps each relative path to its contents, so comparing two snapshots finds files that were
    // added, removed or altered. Permissions and times are not recorded. A link to a file is
    // listed with its target's bytes and looks like a plain file here, so a test that cares must
    // also ask is_symlink.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Lexically, so that a link is listed under its own name, not its target's.
        const std::string name = entry.path().lexically_relative(root).string();
        entries[name] = entry.is_directory() ? "<folder>" : read_file(entry.path());
    }
    return entries;
}

void write_plain(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the next line of a test runs. Binary mode keeps line ends as given, and an existing
    // file is emptied first.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The tests use relative paths and snapshot `dir`, so they depend on InTempDir making that folder
// the working directory.
class SaveFiles : public InTempDir {
protected:
    // Attempts the write and checks that it failed with `error_part` and changed nothing on disk.
    void expect_refused_without_trace(const std::string& path, const std::string& error_part) {
        // Taken right before the attempt, so whatever the test prepared counts as the old state. A
        // temporary file left by the failed write would appear as an additional entry in the later
        // snapshot.
        const auto before = snapshot(dir);
        const auto error = write_file_replacing(path, encode_save(two_moves()));
        ASSERT_TRUE(error.has_value()) << path << " was written";
        EXPECT_NE(error->find(error_part), std::string::npos) << "got \"" << *error << "\"";
        EXPECT_EQ(snapshot(dir), before);
    }
};

TEST_F(SaveFiles, WriteCreatesTheFileAndNothingElse) {
    ASSERT_EQ(write_file_replacing("save.dat", encode_save(two_moves())), std::nullopt);

    // The snapshot covers the whole folder, so this also shows that no temporary file remains
    // beside the save.
    EXPECT_EQ(snapshot(dir), (std::map<std::string, std::string>{{"save.dat", TWO_MOVES_FILE}}));
}

TEST_F(SaveFiles, WriteReplacesLongerContentsWhole) {
    // Much longer than either replacement, so a write that reused the file without shortening it
    // would leave a tail of x behind.
    write_plain("save.dat", std::string(5000, 'x'));

    ASSERT_EQ(write_file_replacing("save.dat", "abc"), std::nullopt);
    EXPECT_EQ(snapshot(dir), (std::map<std::string, std::string>{{"save.dat", "abc"}}));

    // Empty contents are a valid write: the file must remain, with a length of 0, and not be
    // deleted or refused.
    ASSERT_EQ(write_file_replacing("save.dat", ""), std::nullopt);
    EXPECT_EQ(snapshot(dir), (std::map<std::string, std::string>{{"save.dat", ""}}));
}

TEST_F(SaveFiles, NewFileGetsTheUsualPermissions) {
    // The mask is fixed so that the result does not depend on the environment: 0666 without 022 is
    // 0644. It is restored before the first assertion, because a failed ASSERT leaves the test at
    // once and the mask belongs to the whole process.
    const mode_t previous = ::umask(022);
    const auto error = write_file_replacing("save.dat", "abc");
    ::umask(previous);

    ASSERT_EQ(error, std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat("save.dat", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(SaveFiles, WriteFailsWhenTheParentIsAFile) {
    // A regular file stands where the path needs a folder, so no file can be created beneath it,
    // whatever the user's privileges.
    write_plain("plain", "keep");

    expect_refused_without_trace("plain/save.dat", "Not a directory");
}

TEST_F(SaveFiles, WriteFailsOverANonEmptyFolderAndRemovesItsTemporaryFile) {
    // The temporary file gets written here; only the rename fails.
    fs::create_directory("save.dat");
    write_plain("save.dat/inside", "keep");

    expect_refused_without_trace("save.dat", "directory");
}

TEST_F(SaveFiles, WriteThatRunsOutOfSpaceKeepsTheOldFile) {
    // Written before the limit is lowered, as it is itself longer than 100 bytes.
    write_plain("save.dat", encode_save(SaveData{}));
    // A file size limit makes write() fail part way, as a full disk would, even for root.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary process may raise the
    // soft one again afterwards. The new save needs 776 bytes and thus fails after at most 100.
    small.rlim_cur = 100;
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, write() fails instead with the error "File too large", which the code under test
    // can report.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const auto before = snapshot(dir);
    const auto error = write_file_replacing("save.dat", encode_save(two_moves()));
    // Taken while the limit still holds and compared only after it is lifted. No assertion may
    // stand between the write and the restore, since an early exit would leave the limit on the
    // tests that follow.
    const auto after = snapshot(dir);

    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previous_handler);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("File too large"), std::string::npos) << "got \"" << *error << "\"";
    EXPECT_EQ(after, before);
}

TEST_F(SaveFiles, WriteIntoAReadOnlyFolderKeepsTheOldFile) {
    fs::create_directory("locked");
    write_plain("locked/save.dat", "old");
    // Read and execute stay on so that the snapshots can still list the folder and open the old
    // file. Without write permission no new file can be created in it.
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Root passes this check in spite of the mode, and the write would then succeed. The
    // permissions are put back before the skip because GTEST_SKIP returns from the test.
    if (::access("locked", W_OK) == 0) {
        fs::permissions("locked", fs::perms::owner_all);
        GTEST_SKIP() << "running with privileges that ignore folder permissions";
    }

    expect_refused_without_trace("locked/save.dat", "Permission denied");
    // Reached even if the helper's ASSERT fails, since that returns from the helper alone. Files
    // in the folder cannot be deleted until it is writable again.
    fs::permissions("locked", fs::perms::owner_all);
}

TEST_F(SaveFiles, WriteRemovesTemporaryFilesThatAKilledWriteLeftBehind) {
    fs::create_directory("sub");
    // A folder and a link with a temporary file's name are not files a save left behind.
    fs::create_directory("save.dat.tmp-dir000");
    write_plain("other", "target");
    fs::create_symlink("other", "save.dat.tmp-link00");
    // Near misses that must survive. A leftover is the saved file's own name, ".tmp-" and exactly
    // six lower-case letters or digits. These have seven or five characters, capitals, an
    // underscore, nothing after the dash, another file's name or a longer name in front. The last
    // one lies inside the folder that merely looks like a leftover.
    const std::vector<std::string> kept_files{
        "save.dat.tmp-toolong", "save.dat.tmp-abc12",     "save.dat.tmp-ABCDEF",  "save.dat.tmp-abc_12",
        "save.dat.bak",         "other.tmp-abcdef",       "xsave.dat.tmp-abcdef", "save.dat.tmp-",
        "sub/other.tmp-abcdef", "save.dat.tmp-dir000/in",
    };
    for (const auto& name : kept_files) {
        write_plain(name, "x");
    }
    // This and the next file fit the pattern exactly, one in each folder, so the two writes below
    // can show that each cleans up beside its own target.
    write_plain("save.dat.tmp-a1b2c3", "left by a killed save");
    write_plain("sub/save.dat.tmp-zzzzzz", "left by a killed save in sub");

    // A save into sub/ clears sub/ only.
    ASSERT_EQ(write_file_replacing("sub/save.dat", "new"), std::nullopt);
    EXPECT_FALSE(fs::exists("sub/save.dat.tmp-zzzzzz"));
    EXPECT_TRUE(fs::exists("save.dat.tmp-a1b2c3"));

    ASSERT_EQ(write_file_replacing("save.dat", "new"), std::nullopt);
    std::map<std::string, std::string> expected{
        {"save.dat", "new"},
        {"sub/save.dat", "new"},
        {"other", "target"},
        {"sub", "<folder>"},
        {"save.dat.tmp-dir000", "<folder>"},
        {"save.dat.tmp-link00", "target"},
    };
    // The kept names are added from the same list that created them, so a new near miss needs to
    // be entered in one place only.
    for (const auto& name : kept_files) {
        expected[name] = "x";
    }
    EXPECT_EQ(snapshot(dir), expected);
    // The snapshot shows the target's bytes for a link, so it could not tell whether the link had
    // been replaced by a copy of the file.
    EXPECT_TRUE(fs::is_symlink("save.dat.tmp-link00"));
}

TEST_F(SaveFiles, ReadGivesEveryByte) {
    // Longer than one read, with NUL, CR LF and bytes above 0x7F, none of them translated.
    std::string bytes;
    for (int i = 0; i < 200000; ++i) {
        // Since 31 is odd, each run of 256 steps passes through all 256 byte values once, NUL
        // included. The first ones are 0, 31, 62 and so on, and 9 gives 279 - 256 = 23.
        bytes += static_cast<char>(i * 31 % 256);
    }
    // Four bytes; the s suffix keeps the NUL and what follows it.
    bytes += "\r\n\0\xFF"s;
    write_plain("save.dat", bytes);

    std::string contents;
    ASSERT_EQ(read_whole_file("save.dat", contents), std::nullopt);
    EXPECT_EQ(contents, bytes);
}

TEST_F(SaveFiles, ReadFailuresLeaveTheContentsAlone) {
    fs::create_directory("folder.dat");
    write_plain("plain", "x");
    const struct {
        const char* path;
        const char* error_part;
    } cases[] = {
        {"missing.dat", "No such file"},
        {"folder.dat", "不是普通文件(是文件夹)"},
        {"plain/save.dat", "Not a directory"},
    };
    for (const auto& c : cases) {
        // Filled beforehand so that the last check can tell an untouched string from one that was
        // cleared or partly filled before the error.
        std::string contents = "unchanged";
        const auto error = read_whole_file(c.path, contents);
        ASSERT_TRUE(error.has_value()) << c.path;
        EXPECT_NE(error->find(c.error_part), std::string::npos) << c.path << ": got \"" << *error << "\"";
        EXPECT_EQ(contents, "unchanged") << c.path;
    }
}

TEST_F(SaveFiles, ReadStopsAtTheSizeLimit) {
    // A save padded with blank space is still the same game, so only the size decides here.
    const auto padded = [](std::size_t size) {
        std::string text = TWO_MOVES_FILE;
        // Adds spaces after the closing brace up to the wanted size, which must be greater than
        // the 776 bytes of the text, as a smaller one would cut it.
        text.resize(size, ' ');
        return text;
    };
    // The limit is inclusive: a file of exactly MAX_SAVE_FILE_BYTES loads, and one more byte is
    // refused.
    write_plain("at-limit.dat", padded(MAX_SAVE_FILE_BYTES));
    write_plain("over-limit.dat", padded(MAX_SAVE_FILE_BYTES + 1));

    const auto at_limit = load_save_file("at-limit.dat");
    ASSERT_TRUE(std::holds_alternative<SaveData>(at_limit)) << std::get<std::string>(at_limit);
    EXPECT_EQ(std::get<SaveData>(at_limit), two_moves());
    const auto over_limit = load_save_file("over-limit.dat");
    ASSERT_TRUE(std::holds_alternative<std::string>(over_limit));
    EXPECT_EQ(std::get<std::string>(over_limit), "文件超过1 MiB");

    // Files under /proc report a size of 0 and then give more: the read itself must stop.
    std::string contents = "unchanged";
    // The third argument replaces the usual limit, here with 16 bytes, far less than a process's
    // memory map takes up. The message gives the limit in force, so it says 16 bytes where the
    // default case says 1 MiB.
    const auto error = read_whole_file("/proc/self/maps", contents, 16);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "文件超过16字节");
    EXPECT_EQ(contents, "unchanged");
}

TEST_F(SaveFiles, ReadFailsOnAnUnreadableFile) {
    write_plain("save.dat", "secret");
    fs::permissions("save.dat", fs::perms::none);
    // Root can read a file whatever its mode, so the failure cannot be produced there and the test
    // is skipped.
    if (::access("save.dat", R_OK) == 0) {
        GTEST_SKIP() << "running with privileges that ignore file permissions";
    }

    std::string contents;
    const auto error = read_whole_file("save.dat", contents);

    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("Permission denied"), std::string::npos) << *error;
}

TEST_F(SaveFiles, SavedGameReadsBackAsTheSameGame) {
    SaveData data = two_moves();
    data.current = WHITE_STONE;
    // The added record has x = 0 and y = 14, and its stone goes to board[14][0]. The step rises to
    // 3 along with it; otherwise decode_save would refuse the game.
    data.history.push_back({0, 14, BLACK_STONE});
    data.board[14][0] = BLACK_STONE;
    data.step = 3;

    ASSERT_EQ(write_file_replacing("save.dat", encode_save(data)), std::nullopt);
    std::string contents;
    ASSERT_EQ(read_whole_file("save.dat", contents), std::nullopt);
    // The bytes pass from write to read to decode in separate calls, the steps that load_save_file
    // covers in one, so a failure shows which step broke.
    const auto decoded = decode_save(contents);

    ASSERT_TRUE(std::holds_alternative<SaveData>(decoded)) << std::get<std::string>(decoded);
    EXPECT_EQ(std::get<SaveData>(decoded), data);
}

}  // namespace
