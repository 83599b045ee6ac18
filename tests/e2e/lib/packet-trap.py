#!/usr/bin/python3
"""Catches every packet that would leave this network namespace.

Run inside a private network namespace: it brings up loopback, opens a TUN device, gives it an
address and makes it the default route for IPv4 and IPv6. Anything not meant for loopback
(a DNS query to the configured name server, a connection to any outside address) then lands
here instead of on a real network. Prints "ready", then one JSON line per packet.
"""
import fcntl
import json
import os
import socket
import struct
import subprocess
import sys

TUNSETIFF = 0x400454CA
IFF_TUN = 0x0001
IFF_NO_PI = 0x1000
DEVICE = "trap0"


def configure():
    commands = [
        ["ip", "link", "set", "lo", "up"],
        ["ip", "addr", "add", "10.213.0.1/24", "dev", DEVICE],
        ["ip", "-6", "addr", "add", "fd00:213::1/64", "dev", DEVICE, "nodad"],
        ["ip", "link", "set", DEVICE, "up"],
        ["ip", "route", "add", "default", "dev", DEVICE],
        ["ip", "-6", "route", "add", "default", "dev", DEVICE],
    ]
    for command in commands:
        subprocess.run(command, check=True)


def dns_question(payload):
    """The name asked for in a DNS query, or None."""
    try:
        labels, at = [], 12
        while payload[at]:
            length = payload[at]
            labels.append(payload[at + 1 : at + 1 + length].decode("ascii", "replace"))
            at += 1 + length
        return ".".join(labels)
    except IndexError:
        return None


def describe(packet):
    version = packet[0] >> 4
    if version == 4:
        header = (packet[0] & 0x0F) * 4
        protocol = packet[9]
        destination = socket.inet_ntop(socket.AF_INET, packet[16:20])
    elif version == 6:
        header = 40
        protocol = packet[6]
        destination = socket.inet_ntop(socket.AF_INET6, packet[24:40])
    else:
        return {"version": version}
    found = {"version": version, "destination": destination, "protocol": protocol}
    if protocol in (6, 17) and len(packet) >= header + 4:
        found["port"] = struct.unpack("!H", packet[header + 2 : header + 4])[0]
        if protocol == 17 and found["port"] == 53:
            found["dns"] = dns_question(packet[header + 8 :])
    return found


def main():
    tun = os.open("/dev/net/tun", os.O_RDWR)
    fcntl.ioctl(tun, TUNSETIFF, struct.pack("16sH", DEVICE.encode(), IFF_TUN | IFF_NO_PI))
    configure()
    print("ready", flush=True)
    while True:
        packet = os.read(tun, 65535)
        # Router solicitations and the like are the kernel's own chatter about the new link.
        if packet[0] >> 4 == 6 and packet[6] == 58:
            continue
        print(json.dumps(describe(packet)), flush=True)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
