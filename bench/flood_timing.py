# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
"""The timed part of bench/flood_bench.sh, run once per flood, and its closing table.

  flood_timing.py run KEY=VALUE...   floods a hosting copy and prints one line of KEY=VALUE results
  flood_timing.py report FILE CAP_S  prints the table of the runs in FILE, one result line each

`run` starts the flood peer, samples the copy's VmRSS every 100 ms while the flood lasts, reads
the log's size at its end, then leaves the board as a player would: it closes an open message box,
clicks "返回菜单" through XTEST and reads one window pixel about every millisecond until the
menu shows. It clicks again every half second while the menu has not shown, and gives up after the
cap. The frame figures come from the timestamps of the frame probe, which share this process's
CLOCK_MONOTONIC.
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xlib_display import Display  # noqa: E402

RED = 0xC81E1E
LIGHT_GRAY = 0xDCDCDC
RETRY_S = 0.5
RSS_SAMPLE_S = 0.1


def vm_rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def point(text):
    px, py = text.split(",")
    return int(px), int(py)


def frame_figures(path, start_ns, end_ns, read_ns):
    """p99 and worst frame (ms) over the frames that overlap [start_ns, end_ns].

    A frame still running when the file is read counts up to now, as a lower bound (open=1).
    """
    try:
        with open(path) as f:
            stamps = [int(line) for line in f if line.strip().isdigit()]
    except OSError:
        stamps = []
    frames = [b - a for a, b in zip(stamps, stamps[1:]) if b > start_ns and a < end_ns]
    still_running = bool(stamps) and stamps[-1] < end_ns
    if still_running:
        frames.append(read_ns - stamps[-1])
    if not frames:
        return {"frames": 0, "p99_ms": "n/a", "worst_ms": "n/a", "open": 0}
    ordered = sorted(frames)
    rank = max(0, -(-99 * len(ordered) // 100) - 1)
    worst = ordered[-1]
    return {
        "frames": len(frames),
        "p99_ms": f"{ordered[rank] / 1e6:.2f}",
        "worst_ms": f"{worst / 1e6:.2f}",
        # Whether the worst frame is the one that had not ended yet.
        "open": int(still_running and worst == read_ns - stamps[-1]),
    }


def leave_board(screen, window, pid, cap_s, back, ok, popup_probe, menu_probe, peer):
    """Clicks its way back to the menu; gives (ms from the first click on the back button, or None, clicks)."""
    first_click = None
    clicks = 0
    next_try = 0
    peer_gone_before = None
    while True:
        now = time.monotonic_ns()
        if screen.pixel(window, *menu_probe) == RED:
            return (now - first_click) / 1e6, clicks, peer_gone_before
        if first_click is not None and now - first_click > cap_s * 1e9:
            return None, clicks, peer_gone_before
        if not os.path.exists(f"/proc/{pid}"):
            return None, clicks, peer_gone_before
        if now >= next_try:
            # A message box takes every click until its own button closes it.
            if screen.pixel(window, *popup_probe) == LIGHT_GRAY:
                screen.click(window, *ok)
                clicks += 1
            pressed = screen.click(window, *back)
            clicks += 1
            if first_click is None:
                first_click = pressed
            next_try = time.monotonic_ns() + int(RETRY_S * 1e9)
        if peer_gone_before is None and peer.poll() is not None:
            peer_gone_before = 1
        time.sleep(0.0005)


def run(args):
    pid = int(args["pid"])
    flood_s, hold_s = float(args["flood_s"]), float(args["hold_s"])
    rss_limit_kb = int(args["rss_limit_mb"]) * 1024
    screen = Display()
    window = int(args["window"])
    log = args["log"]
    result = {}

    rss_start = vm_rss_kb(pid)
    if rss_start is None:
        sys.exit(f"no process {pid}")
    log_start = os.path.getsize(log)
    start = time.monotonic_ns()
    command = [args["peer"], "--port", args["port"], "--seconds", str(flood_s), "--hold", str(hold_s)]
    if args.get("mix"):
        command += ["--mix", args["mix"]]
    peer = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    end = start + int(flood_s * 1e9)
    rss_max = rss_start
    rss_limit_hit = 0
    while time.monotonic_ns() < end:
        rss = vm_rss_kb(pid)
        if rss is None:
            break
        rss_max = max(rss_max, rss)
        if rss > rss_limit_kb and peer.poll() is None:
            # A shared machine: the flood stops before the copy takes all its memory.
            peer.send_signal(signal.SIGTERM)
            rss_limit_hit = 1
        time.sleep(min(RSS_SAMPLE_S, max(0, (end - time.monotonic_ns()) / 1e9)))
    rss = vm_rss_kb(pid)
    if rss is not None:
        rss_max = max(rss_max, rss)
    result["log_growth_kb"] = f"{(os.path.getsize(log) - log_start) / 1024:.1f}"
    result["rss_growth_mb"] = f"{(rss_max - rss_start) / 1024:.1f}"
    result["rss_start_mb"] = f"{rss_start / 1024:.1f}"
    result["rss_limit_hit"] = rss_limit_hit

    leave_ms, clicks, peer_gone = leave_board(screen, window, pid, float(args["leave_cap_s"]), point(args["back"]),
                                              point(args["ok"]), point(args["popup_probe"]),
                                              point(args["menu_probe"]), peer)
    result["leave_ms"] = "none" if leave_ms is None else f"{leave_ms:.1f}"
    result["leave_clicks"] = clicks
    # Whether the peer had already gone when the menu showed: then the leave was not under load.
    result["peer_gone_at_leave"] = peer_gone or 0
    result["game_running"] = int(os.path.exists(f"/proc/{pid}"))
    result.update(frame_figures(args["frames"], start, end, time.monotonic_ns()))

    try:
        out, _ = peer.communicate(timeout=flood_s + hold_s + 10)
    except subprocess.TimeoutExpired:
        peer.kill()
        out, _ = peer.communicate()
    fields = dict(item.split("=", 1) for item in out.split() if "=" in item)
    for key in ("bytes", "lines", "long_lines", "last_send_s", "end"):
        result["peer_" + key] = fields.get(key, "n/a")
    if rss_limit_hit:
        result["peer_end"] = "stopped-at-rss-limit"
    elif peer.returncode != 0 and not fields:
        result["peer_end"] = "failed:" + "_".join(out.split())[:80]
    print(" ".join(f"{k}={v}" for k, v in result.items()))


def median(values):
    """Median of numbers; None stands for "never" and sorts last."""
    ordered = sorted(values, key=lambda v: float("inf") if v is None else v)
    if not ordered:
        return None
    mid = len(ordered) // 2
    if len(ordered) % 2:
        return ordered[mid]
    a, b = ordered[mid - 1], ordered[mid]
    return None if a is None or b is None else (a + b) / 2


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def report(path, leave_cap_s):
    runs = []
    with open(path) as f:
        for line in f:
            runs.append(dict(item.split("=", 1) for item in line.split()))
    if not runs:
        print("no runs")
        return
    columns = [
        ("p99 frame (ms)", "p99_ms", 20, "{:.1f}"),
        ("worst frame (ms)", "worst_ms", 20, "{:.1f}"),
        ("RSS growth (MB)", "rss_growth_mb", 10, "{:.1f}"),
        ("log growth (KB)", "log_growth_kb", 200, "{:.1f}"),
        ("leave (ms)", "leave_ms", 100, "{:.1f}"),
        ("peer bytes (MB)", "peer_bytes", None, "{:.1f}"),
        ("peer lines", "peer_lines", None, "{:.0f}"),
    ]
    scale = {"peer_bytes": 1 / (1024 * 1024)}

    def cell(key, value, fmt, run=None):
        if value is None:
            return f"did not leave within {leave_cap_s:g} s" if key == "leave_ms" else "n/a"
        text = fmt.format(value * scale.get(key, 1))
        # A frame that had not ended when it was read is longer than shown.
        return ("≥ " + text) if key == "worst_ms" and run is not None and run.get("open") == "1" else text

    header = ["run"] + [c[0] for c in columns] + ["peer end", "peer up at leave", "game"]
    rows = []
    for i, run in enumerate(runs, 1):
        rows.append([str(i)] + [cell(key, number(run.get(key, "n/a")), fmt, run) for _, key, _, fmt in columns] + [
            run.get("peer_end", "n/a"),
            "no" if run.get("peer_gone_at_leave") == "1" else "yes",
            "running" if run.get("game_running") == "1" else "ENDED",
        ])
    medians = {key: median([number(run.get(key, "n/a")) for run in runs]) for _, key, _, _ in columns}
    rows.append(["median"] + [cell(key, medians[key], fmt) for _, key, _, fmt in columns] + ["", "", ""])
    rows.append(["target"] + [f"≤ {limit}" if limit is not None else "" for _, _, limit, _ in columns] +
                ["", "", ""])
    verdicts = []
    for _, key, limit, _ in columns:
        value = medians[key]
        verdicts.append("" if limit is None else "OVER" if value is None or value > limit else "ok")
    rows.append(["verdict"] + verdicts + ["", "", ""])

    widths = [max(len(row[i]) for row in [header] + rows) for i in range(len(header))]
    print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print("| " + " | ".join(c.ljust(w) for c, w in zip(row, widths)) + " |")


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "run":
        run(dict(item.split("=", 1) for item in sys.argv[2:]))
    elif len(sys.argv) == 4 and sys.argv[1] == "report":
        report(sys.argv[2], float(sys.argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
