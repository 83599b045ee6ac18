#!/usr/bin/python3
"""A desktop's two session-bus services, for tests: a StatusNotifierWatcher that records the
status items registered with it, and a notification server that records notifications.

Prints one JSON line per event ("ready", "item", "notify"); reads one JSON request per line on
standard input and answers one JSON line ("answer" with the request's "seq"):
  {"seq": 1, "op": "item"}                       the item's properties and its menu's labels
  {"seq": 2, "op": "click", "label": "Quit"}     sends "clicked" to the menu item with that label
  {"seq": 3, "op": "invoke", "id": 1, "action": "default"}   the user clicks a notification
"""
import json

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
from stdin_lines import watch_stdin_lines

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
NOTIFICATIONS = "org.freedesktop.Notifications"


def emit(kind, **fields):
    print(json.dumps({"event": kind, **fields}, default=str), flush=True)


def plain(value):
    """dbus types to JSON-able values."""
    if isinstance(value, (dbus.String, dbus.ObjectPath)):
        return str(value)
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64, dbus.Byte, dbus.Int16, dbus.UInt16)):
        return int(value)
    if isinstance(value, dbus.Double):
        return float(value)
    if isinstance(value, (dbus.Array, list, tuple, dbus.Struct)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    return value


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # Items register either a bus name or an object path on their own connection.
        path = service if service.startswith("/") else "/StatusNotifierItem"
        name = sender if service.startswith("/") else service
        self.items.append((str(name), str(path)))
        self.StatusNotifierItemRegistered(f"{name}{path}")
        emit("item", name=str(name), path=str(path))

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        return self.GetAll(interface)[prop]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array([n + p for n, p in self.items], signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.next_id = 1

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        nid = int(replaces_id) or self.next_id
        self.next_id += 1
        emit("notify", id=nid, app_name=str(app_name), app_icon=str(app_icon), summary=str(summary),
             body=str(body), actions=plain(actions), hints={k: plain(v) for k, v in hints.items() if k != "image-data"})
        return dbus.UInt32(nid)

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body", "icon-static"]

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake-notifications", "quenbry-tests", "1", "1.2")

    @dbus.service.method(NOTIFICATIONS, in_signature="u")
    def CloseNotification(self, nid):
        self.NotificationClosed(nid, 3)

    @dbus.service.signal(NOTIFICATIONS, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass

    @dbus.service.signal(NOTIFICATIONS, signature="us")
    def ActionInvoked(self, nid, action):
        pass


def menu_labels(layout):
    """(id, label) of every item of a dbusmenu layout, depth first."""
    item_id, props, children = layout
    found = []
    if "label" in props:
        found.append((int(item_id), str(props["label"]), bool(props.get("visible", True)), bool(props.get("enabled", True))))
    for child in children:
        found.extend(menu_labels(child))
    return found


class Requests:
    def __init__(self, bus, watcher, notifications):
        self.bus, self.watcher, self.notifications = bus, watcher, notifications

    def item(self):
        name, path = self.watcher.items[-1]
        obj = self.bus.get_object(name, path, introspect=False)
        props = plain(obj.GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE))
        menu = self.bus.get_object(name, props["Menu"], introspect=False)
        _revision, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
        props["menu"] = [
            {"id": i, "label": label, "visible": visible, "enabled": enabled}
            for i, label, visible, enabled in menu_labels(layout)
        ]
        return props

    def click(self, label):
        name, path = self.watcher.items[-1]
        props = self.item()
        ids = [entry["id"] for entry in props["menu"] if entry["label"] == label]
        if not ids:
            raise KeyError(f"no menu item {label!r}")
        menu = self.bus.get_object(name, props["Menu"], introspect=False)
        menu.Event(dbus.Int32(ids[0]), "clicked", dbus.String("", variant_level=1), dbus.UInt32(0), dbus_interface=MENU)
        return ids[0]

    def invoke(self, nid, action):
        self.notifications.ActionInvoked(dbus.UInt32(nid), action)
        return True

    def handle(self, line):
        request = json.loads(line)
        try:
            op = request["op"]
            if op == "item":
                value = self.item()
            elif op == "click":
                value = self.click(request["label"])
            elif op == "invoke":
                value = self.invoke(request["id"], request["action"])
            else:
                raise ValueError(f"unknown op {op}")
            emit("answer", seq=request["seq"], value=value)
        except Exception as error:  # the test reads the failure
            emit("answer", seq=request.get("seq"), error=f"{type(error).__name__}: {error}")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    notifications = Notifications(bus)
    names = [dbus.service.BusName(WATCHER, bus), dbus.service.BusName(NOTIFICATIONS, bus)]
    requests = Requests(bus, watcher, notifications)
    loop = GLib.MainLoop()

    watch_stdin_lines(loop, requests.handle)
    emit("ready", names=[str(n.get_name()) for n in names])
    loop.run()


if __name__ == "__main__":
    main()
