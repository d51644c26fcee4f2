#include "ai/gobang_ai.h"

#include <string>

#include "core/event_log.h"
#include "core/text_util.h"

int GobangAI::get_point_score(const Board& board, int x, int y, int color) const {
    int score = 0;
    for (const auto& [dx, dy] : DIRECTIONS) {
        score += score_map[std::min(run_length(board, x, y, dx, dy, color), 5)];
    }
    return score;
}

GobangAI::Choice GobangAI::choose(Board& board, int ai_color, int player_color) const {
    Choice choice;
    for (int y = 0; y < BOARD_SIZE; ++y) {
        for (int x = 0; x < BOARD_SIZE; ++x) {
            int& cell = board[y][x];
            if (cell != EMPTY) {
                continue;
            }
            cell = ai_color;
            const int attack = get_point_score(board, x, y, ai_color);
            cell = player_color;
            const int defence = get_point_score(board, x, y, player_color);
            cell = EMPTY;

            const double total = weighted_total(attack, defence);
            choice.recent[choice.visited % KEPT_EVALUATIONS] = {x, y, attack, defence, total};
            ++choice.visited;
            // Strictly greater: among equal totals the first point visited stays.
            if (total > choice.best_total) {
                choice.best_total = total;
                choice.point = {x, y};
            }
        }
    }
    // The ring's oldest entry sits where the next one would have gone.
    if (choice.visited > KEPT_EVALUATIONS) {
        std::rotate(choice.recent.begin(), choice.recent.begin() + choice.visited % KEPT_EVALUATIONS,
                    choice.recent.end());
    }
    return choice;
}

std::pair<int, int> GobangAI::get_best_pos(Board board, int ai_color, int player_color) const {
    const Choice choice = choose(board, ai_color, player_color);
    for (int i = 0; i < choice.recent_count(); ++i) {
        write_log(evaluation_text(choice.recent[i]));
    }
    // With nothing visited the best total is still the starting integer -1.
    const std::string best = choice.visited > 0 ? format_double(choice.best_total) : "-1";
    write_log("AI最终选择落子点 (" + std::to_string(choice.point.first) + "," + std::to_string(choice.point.second) +
              ") 最高分数 " + best);
    return choice.point;
}

// Going through a volatile keeps any compiler or flag (-ffp-contract=fast, -march with FMA)
// from fusing the product and the sum into one multiply-add with a single rounding.
double GobangAI::weighted_total(int attack, int defence) {
    volatile double weighted_defence = defence * 1.1;
    return attack + weighted_defence;
}

std::string GobangAI::evaluation_text(const Evaluation& evaluation) {
    return "AI评估(" + std::to_string(evaluation.x) + "," + std::to_string(evaluation.y) +
           ") AI分:" + std::to_string(evaluation.attack) + " 防守分:" + std::to_string(evaluation.defence) +
           " 总分:" + format_double(evaluation.total);
}
