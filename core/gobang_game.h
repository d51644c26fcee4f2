#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ai/gobang_ai.h"
#include "core/constants.h"
#include "core/log_limiter.h"
#include "net/msg_queue.h"
#include "core/rules.h"
#include "net/network.h"
#include "ui/graphics.h"
#include "ui/widgets.h"

// Raised by the constructor when the game cannot run at all (no window, no font).
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown by exit_game, from whichever screen loop the player (or a quit signal) ends the game
// in: it unwinds every loop up to main, which shuts the game down.
struct QuitRequested {};

// Caps a loop at a number of frames per second by sleeping out the rest of each frame.
class FrameClock {
public:
    void tick(int fps);

private:
    Uint64 last_ = 0;
};

enum class ScreenId { menu, wait_room, join_dialog, board };

// The application: owns the window, the fonts, the game state, the opponent and the network
// for the life of the process, and runs every screen as a loop of its own on the UI thread.
class GobangGame {
public:
    // The most queue items one frame's drain handles; the rest wait for the next frames.
    static constexpr int NET_ITEMS_PER_FRAME = 64;

    GobangGame();
    ~GobangGame();
    GobangGame(const GobangGame&) = delete;
    GobangGame& operator=(const GobangGame&) = delete;

    void reset_game();
    void save_board();
    void load_board();
    void undo_move();
    void handle_network_msg();
    bool check_win(int x, int y, int color) const;
    bool place_piece(int x, int y, int color);
    void ai_auto_play();
    static std::optional<std::pair<int, int>> mouse_to_board(int mx, int my);
    void draw_ui_info();
    void draw_control_buttons();
    void draw_board();
    void draw_host_wait_room();
    bool handle_host_wait_event(const SDL_Event& event);
    std::optional<int> show_connect_popup();
    void menu_select();
    bool wait_room_loop();
    void run_game();

    // Ends the game: throws QuitRequested up to main.
    [[noreturn]] void exit_game();
    // What main does once the game has ended: closes the network and shuts SDL down.
    void shut_down();
    // Leaves the way exit_game does when a quit signal has come; called once a frame by every
    // screen loop.
    void quit_if_signalled();
    // Ends the connection (or the room) and tells what the peer made the log leave out.
    void close_network();
    // Makes the frame drawn so far visible in the window.
    void present_frame();
    // The first look at every input event on a screen with message boxes: an open box takes
    // the event alone (the close request included) and is dropped once its button is clicked;
    // otherwise a close request ends the process. True when the event was used up.
    bool popup_takes(const SDL_Event& event);
    // Called by every screen loop once per frame, after drawing and before input is taken.
    void run_frame_hook(ScreenId screen_id);
    // Draws bg_img, or fills with BOARD_COLOR when there is no picture.
    void draw_background();
    // Draws `text` so that its centre lies on the window's vertical axis.
    void draw_centered_text(TTF_Font* text_font, const std::string& text, int top, Color color);

    SdlPtr<SDL_Window> window;
    std::unique_ptr<Canvas> screen;
    FrameClock clock;
    TTF_Font* font = nullptr;
    TTF_Font* big_font = nullptr;
    TTF_Font* small_font = nullptr;
    SdlPtr<SDL_Surface> bg_img;
    std::optional<int> mode;
    bool in_wait_room = false;
    Board board{};
    History history;
    int current = BLACK_STONE;
    int winner = 0;
    bool game_over = false;
    GobangAI ai;
    std::shared_ptr<MsgQueue> msg_queue;
    std::unique_ptr<NetWork> net;
    bool wait_opponent = false;
    std::string disconnect_tip;
    std::optional<Popup> popup;
    std::string my_name = "玩家";
    std::string opp_name = "对手";
    Uint32 start_ticks = 0;
    int step_count = 0;
    std::optional<Button> btn_restart;
    std::optional<Button> btn_back_menu;
    std::optional<Button> btn_save;
    std::optional<Button> btn_load;
    std::optional<Button> btn_undo;
    std::optional<InputBox> wait_name_box;
    std::optional<Button> wait_back_btn;

    // Empty in the game; tests use it to push events, look at pixels and state, and end loops.
    std::function<void(ScreenId)> frame_hook;

private:
    void open_popup(const std::string& title, const std::string& content);
    // Writes a line of the game's own log; while a peer's message is handled, through the
    // peer's share of the log.
    void log_event(std::string_view text);
    void draw_menu(const std::vector<Button>& buttons);
    // Shows why a room could not be opened, over the menu, until the box is closed.
    void show_room_failure(const std::vector<Button>& buttons);

    // Bounds what one connection's peer can make the game log.
    LogLimiter peer_log_;
    // The kind of the peer's message being handled, or nullptr outside the drain.
    const char* peer_log_kind_ = nullptr;
};
