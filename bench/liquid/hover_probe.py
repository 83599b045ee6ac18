#!/usr/bin/python3
"""Hover on a resting orb in a plain WebKitGTK window: how long until its liquid moves on screen,
and whether any frame meanwhile showed the liquid empty.

usage: hover_probe.py URL [--size 860x470] [--wait 20] [--seconds 8] [--orb 0]

Prints one JSON line: hover_to_motion_ms (the hover to the second distinct video frame presented,
i.e. the liquid visibly moving), empty_frames (animation frames after the hover in which the orb
showed neither its still nor a presented video frame) and frames (animation frames watched).
"""
import argparse, json, sys
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2

WATCH = """
window.__hover = { start: null, moving: null, empty: 0, frames: 0 };
window.__hoverStart = (index) => {
  const glass = document.querySelectorAll('.orb-glass')[index];
  const container = glass.querySelector('.video-liquid-container');
  const video = glass.querySelector('video');
  const state = window.__hover;
  let presented = 0, lastMediaTime = null;
  const onVideoFrame = (_now, meta) => {
    if (meta.mediaTime !== lastMediaTime) { presented += 1; lastMediaTime = meta.mediaTime; }
    if (presented >= 2 && state.moving === null) state.moving = performance.now() - state.start;
    else video.requestVideoFrameCallback(onVideoFrame);
  };
  video.requestVideoFrameCallback(onVideoFrame);
  const watch = () => {
    state.frames += 1;
    const stillShown = container.classList.contains('liquid-frame-shown');
    const videoShown = getComputedStyle(video).display !== 'none' && presented > 0;
    if (!stillShown && !videoShown) state.empty += 1;
    if (state.moving === null) requestAnimationFrame(watch);
  };
  state.start = performance.now();
  glass.dispatchEvent(new MouseEvent('mouseenter'));
  requestAnimationFrame(watch);
  return 'started';
};
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("url")
    ap.add_argument("--size", default="860x470")
    ap.add_argument("--wait", type=float, default=20)
    ap.add_argument("--seconds", type=float, default=8)
    ap.add_argument("--orb", type=int, default=0)
    a = ap.parse_args()
    w, h = (int(x) for x in a.size.split("x"))
    win = Gtk.Window()
    win.set_default_size(w, h)
    ucm = WebKit2.UserContentManager()
    ucm.add_script(WebKit2.UserScript(WATCH, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                      WebKit2.UserScriptInjectionTime.START, None, None))
    view = WebKit2.WebView.new_with_user_content_manager(ucm)
    win.add(view)
    win.show_all()
    view.load_uri(a.url)
    loop = GLib.MainLoop()

    def finish():
        def done(v, res):
            try:
                print(v.evaluate_javascript_finish(res).to_string(), flush=True)
            except GLib.Error as e:
                print(json.dumps({"error": str(e)}), flush=True)
            loop.quit()
        view.evaluate_javascript(
            "JSON.stringify({hover_to_motion_ms: window.__hover.moving === null ? null : Math.round(window.__hover.moving),"
            " empty_frames: window.__hover.empty, frames: window.__hover.frames})", -1, None, None, None, done)
        return False

    def hover():
        view.evaluate_javascript(f"window.__hoverStart({a.orb})", -1, None, None, None, None)
        GLib.timeout_add(int(a.seconds * 1000), finish)
        return False

    GLib.timeout_add(int(a.wait * 1000), hover)
    GLib.timeout_add(int((a.wait + a.seconds + 30) * 1000), lambda: (print("timed out", file=sys.stderr), loop.quit()))
    loop.run()


if __name__ == "__main__":
    main()
