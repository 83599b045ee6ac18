#!/usr/bin/env python3
"""A window of one flat colour, as large as the screen lets it be: opened after a widget, it
must not cover it. Usage: cover-window.py COLOUR (CSS)."""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

css = Gtk.CssProvider()
css.load_from_data(f"window {{ background-color: {sys.argv[1]}; }}".encode())
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css, Gtk.STYLE_PROVIDER_PRIORITY_USER)
window = Gtk.Window(title="quenbry-e2e-cover")
window.set_decorated(False)
window.set_default_size(1920, 1080)
window.maximize()
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
