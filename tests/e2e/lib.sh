# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
# shellcheck shell=bash disable=SC2034  # the names below are for the scripts that source this
# Helpers shared by the end-to-end scripts and bench/whole_program.sh: a private Xvfb, copies of
# the real program each in a fresh working folder, clicks and typing through xdotool, and polling
# of the event log and of window pixels with a deadline. Source it, then call e2e_init.
#
# A script owns everything it starts: the EXIT trap ends the games and the Xvfb by their ids and
# removes the working folders, whatever way the script ends.

E2E_TIMEOUT=${E2E_TIMEOUT:-20}
E2E_ROOT=""
E2E_XVFB_PID=""
E2E_DISPLAY_NUMBER=""
declare -A GAME_DIR=() GAME_PID=() GAME_WIN=() GAME_STATUS=()
# Variables a copy is started with besides the usual ones ("NAME=VALUE ..."), such as its locale.
declare -A GAME_ENV=()

# Colours the scripts look for, as "r,g,b".
BOARD_COLOR_RGB="240,200,140"
BLACK_RGB="0,0,0"
WHITE_RGB="255,255,255"
LIGHT_GRAY_RGB="220,220,220"
BUTTON_FILL_RGB="200,200,200"
GRAY_RGB="100,100,100"

e2e_log() { printf '%s\n' "$*" >&2; }

e2e_fail() {
    e2e_log "FAIL: $*"
    exit 1
}

# e2e_init ZELMORA SOURCE_DIR: checks the tools, makes the scratch root and arms the cleanup.
e2e_init() {
    ZELMORA=$(realpath "$1")
    SOURCE_DIR=$(realpath "$2")
    [ -x "$ZELMORA" ] || e2e_fail "no program at $1"
    local tool
    for tool in Xvfb xdpyinfo xdotool import convert python3; do
        command -v "$tool" >/dev/null || e2e_fail "$tool is not installed"
    done
    E2E_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/zelmora-e2e.XXXXXX")
    if [ -n "${ARTIFACTS_DIR:-}" ]; then
        mkdir -p "$ARTIFACTS_DIR"
    fi
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
}

e2e_cleanup() {
    local status=$?
    local name
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
        for name in "${!GAME_DIR[@]}"; do
            e2e_log "---- game_log.txt of $name (last 25 lines)"
            tail -n 25 "${GAME_DIR[$name]}/game_log.txt" >&2 2>/dev/null || true
            if [ -n "${ARTIFACTS_DIR:-}" ] && [ -n "${GAME_WIN[$name]:-}" ]; then
                import -window "${GAME_WIN[$name]}" "$ARTIFACTS_DIR/failure_$name.png" 2>/dev/null || true
            fi
        done
    fi
    # SIGTERM ends a copy within a frame or two, message box or not; a copy still
    # running a moment later is killed outright.
    for name in "${!GAME_PID[@]}"; do
        kill "${GAME_PID[$name]}" 2>/dev/null || true
    done
    local deadline=$(($(e2e_now_ms) + 2000))
    for name in "${!GAME_PID[@]}"; do
        while kill -0 "${GAME_PID[$name]}" 2>/dev/null && [ "$(e2e_now_ms)" -lt "$deadline" ]; do
            sleep 0.05
        done
        kill -KILL "${GAME_PID[$name]}" 2>/dev/null || true
        wait "${GAME_PID[$name]}" 2>/dev/null || true
    done
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
    fi
    if [ -n "$E2E_ROOT" ]; then
        rm -rf "$E2E_ROOT"
    fi
    exit "$status"
}

# Milliseconds since the epoch.
e2e_now_ms() {
    local now=${EPOCHREALTIME/./}
    echo $((now / 1000))
}

# e2e_wait_until DESCRIPTION COMMAND...: runs COMMAND until it succeeds; fails the script when
# E2E_TIMEOUT seconds pass first.
e2e_wait_until() {
    local what=$1
    shift
    local deadline=$(($(e2e_now_ms) + E2E_TIMEOUT * 1000))
    until "$@"; do
        if [ "$(e2e_now_ms)" -gt "$deadline" ]; then
            e2e_fail "timed out after ${E2E_TIMEOUT}s waiting for: $what"
        fi
        sleep 0.02
    done
}

# e2e_display_held N: true while a running server holds display :N. A lock whose process is gone
# is what a killed server leaves behind; Xvfb removes such a lock itself and takes the display.
e2e_display_held() {
    local lock="/tmp/.X$1-lock" pid
    [ -e "$lock" ] || return 1
    pid=$(tr -dc '0-9' 2>/dev/null <"$lock") || return 0
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

# e2e_start_xvfb [GEOMETRY]: starts Xvfb on the first free display from :90, exports DISPLAY and
# sets E2E_DISPLAY_NUMBER. A display that another server holds makes Xvfb exit at once, and the
# next number is tried.
e2e_start_xvfb() {
    local geometry=${1:-1024x800x24}
    local n
    for n in $(seq 90 140); do
        if e2e_display_held "$n"; then
            continue
        fi
        # -noreset: by default the server resets when its last client leaves, and a client that
        # connects during the reset is refused; the probe below is such a last client, and on a
        # busy machine the game or xdotool came during the reset.
        Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp -noreset >"$E2E_ROOT/xvfb-$n.log" 2>&1 &
        E2E_XVFB_PID=$!
        local deadline=$(($(e2e_now_ms) + 10000))
        while kill -0 "$E2E_XVFB_PID" 2>/dev/null && [ "$(e2e_now_ms)" -lt "$deadline" ]; do
            # The display is ours only when the lock names our server: two scripts starting at
            # once may both try a number, and the loser's server lives a moment before it exits.
            if [ "$(tr -dc '0-9' 2>/dev/null <"/tmp/.X$n-lock")" = "$E2E_XVFB_PID" ] &&
                xdpyinfo -display ":$n" >/dev/null 2>&1; then
                export DISPLAY=":$n"
                E2E_DISPLAY_NUMBER=$n
                return 0
            fi
            sleep 0.05
        done
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
        E2E_XVFB_PID=""
    done
    e2e_fail "no free X display between :90 and :140"
}

# Wide enough for two windows side by side: a click must reach the window it is meant for, and a
# covered window would lose the pixels the script looks at.
E2E_TWO_COPIES_GEOMETRY=1460x800x24

# e2e_start_two_copies: starts copies A and B, places their windows side by side and waits for
# both menus. Starts a wide Xvfb first unless the script has one running already.
e2e_start_two_copies() {
    if [ -z "$E2E_XVFB_PID" ]; then
        e2e_start_xvfb "$E2E_TWO_COPIES_GEOMETRY"
    fi
    e2e_start_game A
    e2e_find_window A
    e2e_place_window A 0 0
    e2e_start_game B
    e2e_find_window B
    e2e_place_window B 740 0
    e2e_wait_pixel A "${MENU_PROBE[@]}" "$BUTTON_FILL_RGB" "the menu"
    e2e_wait_pixel B "${MENU_PROBE[@]}" "$BUTTON_FILL_RGB" "the menu"
}

# The fixed port on which every room opens.
E2E_ROOM_PORT=8888

# e2e_port_holders: the listeners on the room's port with their processes; empty when it is free.
e2e_port_holders() {
    ss -Htlnp "sport = :$E2E_ROOM_PORT" 2>/dev/null
}

e2e_port_taken() {
    [ -n "$(e2e_port_holders)" ]
}

# e2e_skip_if_port_taken: ends the script as skipped (status 77) when something holds the room's
# port, since no room could open.
e2e_skip_if_port_taken() {
    local holders
    holders=$(e2e_port_holders)
    if [ -n "$holders" ]; then
        echo "SKIP: TCP port $E2E_ROOM_PORT is in use on this machine; a room cannot be opened: $holders"
        exit 77
    fi
}

# e2e_private_network "$@": the first call of a script whose copies open a room. Where this user
# may make a network namespace (root), runs the script again inside one of its own whose only
# interface is loopback: the room then listens on no real interface, nobody on the LAN can take
# the opponent's place, and a game that holds port 8888 on this machine is not in the way.
# Elsewhere the script goes on here, as it always did.
e2e_private_network() {
    [ -z "${E2E_PRIVATE_NETWORK:-}" ] || return 0
    if [ "$(id -u)" -ne 0 ] || ! unshare --net true 2>/dev/null; then
        return 0
    fi
    exec env E2E_PRIVATE_NETWORK=1 unshare --net -- bash -c 'ip link set lo up && exec bash "$@"' bash "$0" "$@"
}

# e2e_inside_bed: true inside the private network namespace of tests/avahi/avahi_bed.sh, whose
# only interface is loopback.
e2e_inside_bed() {
    [ -n "${ZELMORA_AVAHI_BED:-}" ] && [ -n "${DBUS_SYSTEM_BUS_ADDRESS:-}" ] &&
        [ "$(ip -o link show 2>/dev/null | awk -F': ' '{print $2}')" = "lo" ]
}

# e2e_system_bus: the system bus the copies get. Only inside the bed do they reach an Avahi
# daemon; anywhere else a real one would announce their rooms on the machine's networks, so
# their bus is a path where nothing listens, as on a machine without Avahi.
e2e_system_bus() {
    if e2e_inside_bed; then
        echo "$DBUS_SYSTEM_BUS_ADDRESS"
    else
        echo "unix:path=/nonexistent"
    fi
}

# e2e_start_game NAME: starts a copy of the program in its own fresh working folder, with the
# repository's pictures and music, and records its folder and process id.
e2e_start_game() {
    local name=$1
    local dir="$E2E_ROOT/$name"
    local bus
    bus=$(e2e_system_bus)
    mkdir -p "$dir"
    ln -s "$SOURCE_DIR/pic" "$dir/pic"
    ln -s "$SOURCE_DIR/music" "$dir/music"
    # shellcheck disable=SC2086  # the extra variables are words
    (cd "$dir" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy DBUS_SYSTEM_BUS_ADDRESS="$bus" \
        exec env ${GAME_ENV[$name]:-} "$ZELMORA" >stdout.txt 2>stderr.txt) &
    GAME_PID[$name]=$!
    GAME_DIR[$name]=$dir
}

# e2e_make_locale LOCALE: makes LOCALE (such as en_US.UTF-8) with localedef in a folder of the
# script's own and prints that folder, for a copy's LOCPATH; a fresh machine has only C and POSIX.
e2e_make_locale() {
    local folder="$E2E_ROOT/locales" status=0
    mkdir -p "$folder"
    command -v localedef >/dev/null || e2e_fail "localedef is missing: install Debian's package locales"
    # Status 1 means warnings only; the locale is written all the same.
    localedef -i "${1%%.*}" -f "${1#*.}" "$folder/$1" >/dev/null 2>&1 || status=$?
    [ "$status" -le 1 ] && [ -d "$folder/$1" ] || e2e_fail "localedef could not make $1 (status $status)"
    echo "$folder"
}

# e2e_find_window NAME: waits for the window of that copy, found by its caption and process id.
e2e_find_window() {
    local name=$1
    local win
    win=$(timeout "$E2E_TIMEOUT" xdotool search --sync --all --onlyvisible --pid "${GAME_PID[$name]}" --name '^Zelmora$' |
        head -n 1) || true
    [ -n "$win" ] || e2e_fail "no window of $name appeared within ${E2E_TIMEOUT}s"
    GAME_WIN[$name]=$win
}

# e2e_wait_menu NAME: finds the window of a copy just started and waits until it shows the menu.
e2e_wait_menu() {
    e2e_find_window "$1"
    e2e_wait_pixel "$1" "${MENU_PROBE[@]}" "$BUTTON_FILL_RGB" "the menu"
}

# e2e_start_at_menu NAME: starts a copy (e2e_start_game) and waits for its menu.
e2e_start_at_menu() {
    e2e_start_game "$1"
    e2e_wait_menu "$1"
}

# e2e_open_room NAME: opens a room from the menu and waits for the waiting room; exits 77 (skip)
# when port 8888 was taken by something else meanwhile.
e2e_open_room() {
    e2e_click "$1" "${MENU_HOST[@]}"
    e2e_wait_until "the room to open or fail" eval "e2e_log_has $1 服务端启动 || e2e_log_has $1 服务端启动失败"
    if e2e_log_has "$1" "服务端启动失败"; then
        if e2e_port_taken; then
            echo "SKIP: TCP port 8888 was taken while the room opened"
            exit 77
        fi
        e2e_fail "the room did not open: $(grep -F "服务端启动失败" "${GAME_DIR[$1]}/game_log.txt")"
    fi
    # The nickname box's grey outline stands where the menu shows its picture.
    e2e_wait_pixel "$1" 200 378 "$GRAY_RGB" "the waiting room"
}

# e2e_fill_join_dialog NAME ADDRESS NICKNAME: opens the join dialog from the menu and types the
# address and the nickname, leaving the port box empty (8888); connecting is the caller's click.
e2e_fill_join_dialog() {
    e2e_click "$1" "${MENU_JOIN[@]}"
    e2e_wait_pixel "$1" 200 258 "$GRAY_RGB" "the join dialog"
    e2e_click "$1" "${JOIN_IP[@]}"
    e2e_type "$1" "$2"
    e2e_click "$1" "${JOIN_NAME[@]}"
    e2e_type "$1" "$3"
}

# e2e_place_window NAME X Y: moves the window so that copies side by side do not overlap.
e2e_place_window() {
    xdotool windowmove --sync "${GAME_WIN[$1]}" "$2" "$3" >/dev/null
}

# e2e_click NAME X Y: a left click at window pixel (X, Y).
e2e_click() {
    xdotool mousemove --window "${GAME_WIN[$1]}" "$2" "$3" click 1
}

# e2e_type NAME TEXT: types TEXT into the window under the pointer. xdotool types a character
# missing from the keymap by binding it to a spare key just for that key press; SDL looks the
# key up when it reads the event, often after the binding is gone, and the character is lost.
# Binding every such character first, for the life of this Xvfb, makes typing deterministic.
e2e_type() {
    e2e_bind_keysyms "$2"
    xdotool type --delay 5 "$2"
}

e2e_bind_keysyms() {
    python3 - "$1" <<'PY' || e2e_fail "could not bind keys for '$1'"
import ctypes
import sys

x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
x.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
x.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
x.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
syms = x.XGetKeyboardMapping(display, low.value, high.value - low.value + 1, ctypes.byref(per))
rows = {code: [syms[(code - low.value) * per.value + i] for i in range(per.value)]
        for code in range(low.value, high.value + 1)}
bound = {sym for row in rows.values() for sym in row if sym}
spare = [code for code in sorted(rows, reverse=True) if not any(rows[code])]
for char in dict.fromkeys(sys.argv[1]):
    point = ord(char)
    # Latin-1 characters are their own keysyms; every other character is 0x1000000 + code point.
    keysym = point if 0x20 <= point <= 0x7E or 0xA0 <= point <= 0xFF else 0x1000000 + point
    if keysym in bound:
        continue
    if not spare:
        sys.exit("no spare key code left")
    row = (ctypes.c_ulong * per.value)(*([keysym, keysym] + [0] * (per.value - 2)))
    x.XChangeKeyboardMapping(display, spare.pop(0), per.value, row, 1)
    bound.add(keysym)
x.XSync(display, 0)
x.XCloseDisplay(display)
PY
}

# e2e_log_has NAME TEXT: the copy's game_log.txt holds a line containing TEXT.
e2e_log_has() {
    grep -qF -- "$2" "${GAME_DIR[$1]}/game_log.txt" 2>/dev/null
}

# e2e_log_count NAME TEXT: how many lines of the copy's log contain TEXT.
e2e_log_count() {
    grep -cF -- "$2" "${GAME_DIR[$1]}/game_log.txt" 2>/dev/null || true
}

e2e_wait_log() {
    e2e_wait_until "'$2' in the log of $1" e2e_log_has "$1" "$2"
}

# e2e_log_count_at_least NAME TEXT N
e2e_log_count_at_least() {
    [ "$(e2e_log_count "$1" "$2")" -ge "$3" ]
}

# e2e_pixels NAME X Y [X Y...]: prints "r,g,b" of each window pixel, one per line, from one
# capture of the window. The capture goes through PPM: encoding a PNG costs several times more.
e2e_pixels() {
    local win=${GAME_WIN[$1]}
    shift
    local format=""
    while [ $# -ge 2 ]; do
        local at="p{$1,$2}"
        format+="%[fx:int(255*$at.r+0.5)],%[fx:int(255*$at.g+0.5)],%[fx:int(255*$at.b+0.5)]\n"
        shift 2
    done
    import -window "$win" ppm:- 2>/dev/null | convert ppm:- -format "$format" info: 2>/dev/null
}

# e2e_pixel_is NAME X Y R,G,B
e2e_pixel_is() {
    [ "$(e2e_pixels "$1" "$2" "$3")" = "$4" ]
}

e2e_wait_pixel() {
    local name=$1 x=$2 y=$3 rgb=$4 what=${5:-}
    e2e_wait_until "pixel ($x,$y) of $name to be $rgb${what:+ ($what)}" e2e_pixel_is "$name" "$x" "$y" "$rgb"
}

# e2e_point_probe X Y: a window pixel inside the stone at board point (X, Y) that lies on no grid
# line, so it shows the board colour while the point is empty.
e2e_point_probe() {
    echo "$((60 + 40 * $1 + 10)) $((60 + 40 * $2 + 10))"
}

e2e_wait_stone() {
    local name=$1 x=$2 y=$3 rgb=$4
    # shellcheck disable=SC2046  # the probe is two numbers
    e2e_wait_pixel "$name" $(e2e_point_probe "$x" "$y") "$rgb" "stone at ($x,$y)"
}

# e2e_shot NAME FILE: keeps a picture of the window in ARTIFACTS_DIR, when that is set.
e2e_shot() {
    if [ -n "${ARTIFACTS_DIR:-}" ]; then
        import -window "${GAME_WIN[$1]}" "$ARTIFACTS_DIR/$2.png" || e2e_fail "could not capture $2"
    fi
}

# e2e_wait_exit NAME: waits for the copy to end and records its exit status in GAME_STATUS.
e2e_wait_exit() {
    local name=$1
    local pid=${GAME_PID[$name]}
    e2e_wait_until "$name to exit" e2e_not_running "$pid"
    local status=0
    wait "$pid" || status=$?
    GAME_STATUS[$name]=$status
    unset "GAME_PID[$name]"
}

# e2e_quit_copies NAME...: each copy leaves by its menu's "退出游戏" (the menu must be showing)
# and must end with exit status 0.
e2e_quit_copies() {
    local side
    for side in "$@"; do
        e2e_click "$side" "${MENU_QUIT[@]}"
        e2e_wait_exit "$side"
        [ "${GAME_STATUS[$side]}" -eq 0 ] || e2e_fail "$side exit status ${GAME_STATUS[$side]} after 退出游戏"
    done
}

e2e_not_running() {
    ! kill -0 "$1" 2>/dev/null
}

# e2e_play_five_in_a_row BLACK WHITE [BLACK_SHOT WHITE_SHOT]: on two connected copies, BLACK
# places the first stone and goes on to five in a row on line 7 while WHITE answers on line 11,
# each move waiting until both copies show it. Fails unless both logs then tell the same nine
# moves in the same order and black's win once. The shots are pictures of the boards mid-game.
E2E_BLACK_MOVES=("3 7" "4 7" "5 7" "6 7" "7 7")
E2E_WHITE_MOVES=("2 11" "5 11" "8 11" "11 11")
e2e_play_five_in_a_row() {
    local black=$1 white=$2 black_shot=${3:-} white_shot=${4:-}
    local stones=() i side got
    for i in 0 1 2 3 4; do
        # shellcheck disable=SC2086  # each entry is two numbers
        e2e_move "$black" "$white" ${E2E_BLACK_MOVES[$i]} 黑 "$BLACK_RGB"
        stones+=("落子(${E2E_BLACK_MOVES[$i]/ /,}) 颜色:黑")
        if [ "$i" -eq 2 ] && [ -n "$black_shot" ]; then
            e2e_shot "$white" "$white_shot"
            e2e_shot "$black" "$black_shot"
        fi
        if [ "$i" -lt 4 ]; then
            # shellcheck disable=SC2086
            e2e_move "$white" "$black" ${E2E_WHITE_MOVES[$i]} 白 "$WHITE_RGB"
            stones+=("落子(${E2E_WHITE_MOVES[$i]/ /,}) 颜色:白")
        fi
    done
    e2e_wait_log "$white" "黑方获胜，对局结束"
    e2e_wait_log "$black" "黑方获胜，对局结束"
    for side in "$black" "$white"; do
        got=$(grep -oE '落子\([0-9]+,[0-9]+\) 颜色:.' "${GAME_DIR[$side]}/game_log.txt" | paste -sd ' ')
        [ "$got" = "${stones[*]}" ] || e2e_fail "moves in the log of $side: '$got', expected '${stones[*]}'"
        [ "$(e2e_log_count "$side" "获胜，对局结束")" -eq 1 ] || e2e_fail "$side logged more than one result"
    done
}

# e2e_move MOVER OTHER X Y COLOUR RGB: MOVER clicks point (X, Y); both copies log and show it.
e2e_move() {
    local mover=$1 other=$2 x=$3 y=$4 colour=$5 rgb=$6
    e2e_click "$mover" $((60 + 40 * x)) $((60 + 40 * y))
    e2e_wait_log "$mover" "落子($x,$y) 颜色:$colour"
    e2e_wait_log "$other" "落子($x,$y) 颜色:$colour"
    e2e_wait_stone "$mover" "$x" "$y" "$rgb"
    e2e_wait_stone "$other" "$x" "$y" "$rgb"
}

# e2e_nearest_empty_point TAKEN: prints "x y", the point nearest the centre (by the larger of the
# two distances, then row, then column) that is not a key "x,y" of the associative array named
# TAKEN; fails when every point is taken.
e2e_nearest_empty_point() {
    local -n _e2e_taken=$1
    local ring x y dx dy
    for ring in 0 1 2 3 4 5 6 7; do
        for ((y = 7 - ring; y <= 7 + ring; y++)); do
            for ((x = 7 - ring; x <= 7 + ring; x++)); do
                dx=$((x > 7 ? x - 7 : 7 - x))
                dy=$((y > 7 ? y - 7 : 7 - y))
                if [ "$((dx > dy ? dx : dy))" -eq "$ring" ] && [ -z "${_e2e_taken["$x,$y"]:-}" ]; then
                    echo "$x $y"
                    return
                fi
            done
        done
    done
    e2e_fail "no empty point left"
}

# Named places on the screens.
MENU_AI=(360 250)
MENU_HOST=(360 330)
MENU_JOIN=(360 410)
MENU_QUIT=(360 490)
# Inside menu button 1, clear of its label and outline; the board screen shows the board here.
MENU_PROBE=(230 270)
BTN_RESTART=(85 745)
BTN_BACK=(205 745)
BTN_SAVE=(325 745)
BTN_LOAD=(445 745)
BTN_UNDO=(565 745)
POPUP_OK=(360 430)
# Inside every message box, clear of its texts and outline; on the board it lies between lines.
POPUP_PROBE=(165 475)
JOIN_IP=(360 258)
JOIN_NAME=(360 378)
JOIN_CONNECT=(350 462)
# The join dialog's first row of found rooms (140, 560, 440, 40): its centre, and a point of its
# fill clear of the outline, the corners and the label. Each further row stands 48 pixels lower.
JOIN_ROOM_ROW=(360 580)
JOIN_ROOM_ROW_PROBE=(148 564)
JOIN_ROOM_ROW_STEP=48
