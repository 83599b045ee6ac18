#!/usr/bin/python3
"""A desktop's settings portal (org.freedesktop.portal.Settings) holding one value, the
appearance's `color-scheme`, for tests.

Usage: fake-settings-portal.py SCHEME [--read-only-v1]
  SCHEME           the starting value (0 no preference, 1 dark, 2 light)
  --read-only-v1   a version-1 portal: `Read` only, no `ReadOne`
Prints "ready" once it owns its name. Each line on standard input is a new value: the portal
takes it and signals `SettingChanged`, then prints "changed N".
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
from stdin_lines import watch_stdin_lines

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
APPEARANCE = "org.freedesktop.appearance"
KEY = "color-scheme"


class Portal(dbus.service.Object):
    def __init__(self, bus, scheme, version):
        super().__init__(bus, PATH)
        self.scheme = scheme
        self.version = version

    def value(self, namespace, key):
        if (namespace, key) != (APPEARANCE, KEY):
            raise dbus.exceptions.DBusException("no such setting", name="org.freedesktop.portal.Error.NotFound")
        return dbus.UInt32(self.scheme)

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        if self.version < 2:
            raise dbus.exceptions.DBusException("no ReadOne", name="org.freedesktop.DBus.Error.UnknownMethod")
        return self.value(namespace, key)

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        # The old form: the value inside a second variant.
        return dbus.types.UInt32(self.value(namespace, key), variant_level=1)

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass

    def change(self, scheme):
        self.scheme = scheme
        self.SettingChanged(APPEARANCE, KEY, dbus.UInt32(scheme, variant_level=1))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, int(sys.argv[1]), 1 if "--read-only-v1" in sys.argv else 2)
    name = dbus.service.BusName(NAME, bus)
    loop = GLib.MainLoop()
    def on_line(line):
        portal.change(int(line))
        print(f"changed {int(line)}", flush=True)

    watch_stdin_lines(loop, on_line)
    print("ready", flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    main()
