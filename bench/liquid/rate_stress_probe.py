#!/usr/bin/python3
"""Loads the rate-stress page in a plain WebKitGTK window and asks it for its counters twice a
second; a page that answered once and then leaves the question unanswered for --hang seconds has
a wedged main thread.
With --toggle the window is hidden and shown again now and then (the page stops and restarts its
liquids, as a dashboard does when it is closed and opened).

usage: rate_stress_probe.py URL [--seconds 30] [--hang 8] [--toggle] [--bt FILE]

Prints one JSON line: hung (bool), crashed (why the web process ended, if it did), seconds (until the end or the hang), stress (the page's last
counters). On a hang with --bt, the web process's threads are written to FILE (gdb).
"""
import argparse, json, os, subprocess, time
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2


def web_processes():
    """WebKitWebProcess children of this process."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        if ppid == os.getpid() and name.startswith("WebKitWebProces"):
            found.append(int(entry))
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("url")
    ap.add_argument("--seconds", type=float, default=30)
    ap.add_argument("--hang", type=float, default=8)
    ap.add_argument("--toggle", action="store_true")
    ap.add_argument("--bt")
    a = ap.parse_args()
    win = Gtk.Window()
    win.set_default_size(720, 400)
    view = WebKit2.WebView()
    settings = view.get_settings()
    settings.set_media_playback_requires_user_gesture(False)
    win.add(view)
    win.show_all()
    view.load_uri(a.url)
    loop = GLib.MainLoop()
    start = time.monotonic()
    state = {"answered": start, "stress": None, "hung": False, "toggles": 0, "crashed": None}

    def terminated(_view, reason):
        state["crashed"] = reason.value_nick
        loop.quit()
    view.connect("web-process-terminated", terminated)

    def ask():
        def done(v, res):
            try:
                state["stress"] = json.loads(v.evaluate_javascript_finish(res).to_string())
                state["answered"] = time.monotonic()
            except (GLib.Error, ValueError):
                pass
        view.evaluate_javascript("JSON.stringify(window.__stress ?? null)", -1, None, None, None, done)
        now = time.monotonic()
        # Before its first answer the page is still loading, however slowly: not a wedge.
        if state["stress"] and now - state["answered"] > a.hang:
            state["hung"] = True
            if a.bt:
                with open(a.bt, "w") as out:
                    for pid in web_processes():
                        out.write(f"=== WebKitWebProcess {pid}\n")
                        out.flush()
                        subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt"],
                                       stdout=out, stderr=subprocess.DEVNULL, timeout=120)
            loop.quit()
            return False
        if now - start > a.seconds:
            loop.quit()
            return False
        return True

    def toggle():
        if state["stress"] and win.get_visible():
            win.hide()
            GLib.timeout_add(400, lambda: (win.show_all(), False)[1])
            state["toggles"] += 1
        return True

    GLib.timeout_add(500, ask)
    if a.toggle:
        GLib.timeout_add(3100, toggle)
    loop.run()
    print(json.dumps({"hung": state["hung"], "crashed": state["crashed"], "seconds": round(time.monotonic() - start, 1),
                      "toggles": state["toggles"], "stress": state["stress"]}), flush=True)
    # A wedged web process would not end with us.
    for pid in web_processes():
        try:
            os.kill(pid, 9)
        except OSError:
            pass


if __name__ == "__main__":
    main()
