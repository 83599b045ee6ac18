#!/usr/bin/python3
"""Frames that reached the screen of DISPLAY over SECONDS: X DAMAGE reports on the root window,
where the compositing manager draws every window's new picture. Reports closer together than a
few milliseconds belong to one frame drawn in pieces. Prints the count.

usage: DISPLAY=:N screen_frames.py SECONDS
"""
import ctypes
import select
import sys
import time

REPORT_NON_EMPTY = 3  # XDamageReportNonEmpty: one report each time the damage stops being empty
ONE_FRAME_S = 0.004

x11 = ctypes.CDLL("libX11.so.6")
xdamage = ctypes.CDLL("libXdamage.so.1")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
xdamage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]


def main():
    seconds = float(sys.argv[1])
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    event_base, error_base = ctypes.c_int(), ctypes.c_int()
    if not xdamage.XDamageQueryExtension(display, ctypes.byref(event_base), ctypes.byref(error_base)):
        sys.exit("no DAMAGE extension")
    damage = xdamage.XDamageCreate(display, x11.XDefaultRootWindow(display), REPORT_NON_EMPTY)
    x11.XFlush(display)
    event = ctypes.create_string_buffer(192)  # sizeof(XEvent)
    frames, last = 0, -1.0
    end = time.monotonic() + seconds
    fd = x11.XConnectionNumber(display)
    while (left := end - time.monotonic()) > 0:
        if not x11.XPending(display):
            select.select([fd], [], [], left)
            continue
        x11.XNextEvent(display, event)
        if ctypes.c_int.from_buffer(event).value != event_base.value:  # XDamageNotify is event 0
            continue
        now = time.monotonic()
        if now - last > ONE_FRAME_S:
            frames += 1
        last = now
        xdamage.XDamageSubtract(display, damage, 0, 0)
        x11.XFlush(display)
    print(frames)


if __name__ == "__main__":
    main()
