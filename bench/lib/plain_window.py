#!/usr/bin/python3
"""CPU and drawn frames of one page in a plain WebKitGTK window, with style rules injected.

usage: plain_window.py URL [--size 240x300] [--transparent] [--wait 5] [--seconds 10]
                           [--css RULES] [--still-liquid] [--reduced-motion] [--shot FILE]
                           [--script JS] [--compositing always|never] [--probe JS]

Prints one JSON line: cpu (% of one core for the window's process tree), fps (times GTK drew
the web view, i.e. frames that reached the screen), ms_per_frame.
--still-liquid ignores every write of a video's position, so the liquid rests from the start
and no opening boost has to be waited out. --shot writes a PNG of what the screen shows in the window after the measurement.
"""
import argparse, json, os, subprocess, sys, time
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, GLib, Gtk, WebKit2

STILL_LIQUID = ("Object.defineProperty(HTMLMediaElement.prototype,'currentTime',"
                "{get(){return 0},set(){},configurable:true});")


def tree_ticks(root):
    kids = {}
    for p in os.listdir("/proc"):
        if p.isdigit():
            try:
                st = open(f"/proc/{p}/stat").read()
                kids.setdefault(int(st[st.rfind(")") + 2:].split()[1]), []).append(int(p))
            except OSError:
                pass
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        try:
            f = open(f"/proc/{pid}/stat").read()
            f = f[f.rfind(")") + 2:].split()
            total += int(f[11]) + int(f[12])
        except OSError:
            pass
        todo += kids.get(pid, [])
    return total


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("url")
    ap.add_argument("--size", default="240x300")
    ap.add_argument("--transparent", action="store_true")
    ap.add_argument("--wait", type=float, default=5)
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--css", default="")
    ap.add_argument("--still-liquid", action="store_true")
    ap.add_argument("--reduced-motion", action="store_true")
    ap.add_argument("--shot")
    ap.add_argument("--compositing", choices=["default", "always", "never"], default="default",
                    help="the view's hardware-acceleration policy (never: painted without compositing)")
    ap.add_argument("--probe", help="a script whose result is printed after the measurement")
    ap.add_argument("--script", help="a script run in the page at document end (e.g. to open a panel)")
    a = ap.parse_args()
    w, h = (int(x) for x in a.size.split("x"))

    if a.reduced_motion:
        Gtk.Settings.get_default().set_property("gtk-enable-animations", False)
    win = Gtk.Window()
    win.set_default_size(w, h)
    ucm = WebKit2.UserContentManager()
    if a.css:
        ucm.add_style_sheet(WebKit2.UserStyleSheet(a.css, WebKit2.UserContentInjectedFrames.ALL_FRAMES,
                                                   WebKit2.UserStyleLevel.USER, None, None))
    if a.still_liquid:
        ucm.add_script(WebKit2.UserScript(STILL_LIQUID, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                          WebKit2.UserScriptInjectionTime.START, None, None))
    if a.script:
        ucm.add_script(WebKit2.UserScript(a.script, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                          WebKit2.UserScriptInjectionTime.END, None, None))
    view = WebKit2.WebView.new_with_user_content_manager(ucm)
    if a.compositing != "default":
        view.get_settings().set_hardware_acceleration_policy(
            WebKit2.HardwareAccelerationPolicy.NEVER if a.compositing == "never"
            else WebKit2.HardwareAccelerationPolicy.ALWAYS)
    # Anything off loopback fails at once (a proxy that refuses), as the shell's content policy
    # makes it: a stylesheet from the internet would otherwise hold the first paint while its
    # name lookup times out.
    proxy = WebKit2.NetworkProxySettings.new("http://127.0.0.1:9", ["127.0.0.1", "localhost"])
    view.get_context().get_website_data_manager().set_network_proxy_settings(WebKit2.NetworkProxyMode.CUSTOM, proxy)
    if a.transparent:
        visual = win.get_screen().get_rgba_visual()
        if visual:
            win.set_visual(visual)
        win.set_app_paintable(True)
        clear = Gdk.RGBA()
        clear.parse("rgba(0,0,0,0)")
        view.set_background_color(clear)
    draws = [0]
    view.connect_after("draw", lambda *_: draws.__setitem__(0, draws[0] + 1))
    win.add(view)
    win.show_all()
    view.load_uri(a.url)
    loop = GLib.MainLoop()
    state = {}

    def start():
        state.update(d0=draws[0], c0=tree_ticks(os.getpid()), t0=time.monotonic())
        GLib.timeout_add(int(a.seconds * 1000), finish)
        return False

    def report():
        dt = time.monotonic() - state["t0"]
        cpu_s = (tree_ticks(os.getpid()) - state["c0"]) / os.sysconf("SC_CLK_TCK")
        n = draws[0] - state["d0"]
        print(json.dumps({"cpu": round(100 * cpu_s / dt, 1), "fps": round(n / dt, 2),
                          "ms_per_frame": round(1000 * cpu_s / n, 1) if n else None}), flush=True)

    def finish():
        report()
        if a.probe:
            def probed(v, res):
                try:
                    print(json.dumps({"probe": v.evaluate_javascript_finish(res).to_string()}), flush=True)
                except GLib.Error as e:
                    print(json.dumps({"probe_error": str(e)}), flush=True)
                shoot()
            view.evaluate_javascript(a.probe, -1, None, None, None, probed)
        else:
            shoot()
        return False

    def shoot():
        if not a.shot:
            loop.quit()
            return False

        # What the screen shows (the window over the desktop), as a user sees it.
        _, x, y = win.get_window().get_origin()
        subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", a.shot], check=False)
        loop.quit()
        return False

    GLib.timeout_add(int(a.wait * 1000), start)
    GLib.timeout_add(int((a.wait + a.seconds + 30) * 1000), lambda: (print("timed out", file=sys.stderr), loop.quit()))
    loop.run()


if __name__ == "__main__":
    main()
