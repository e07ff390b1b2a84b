"""Writes golden .reg exports (the layout `reg export` gives) from value lists, for the scripts that
make the golden files of the settings tests. Values are ("dword", n), ("sz", text) or
("double", x) (an 8-byte REG_BINARY)."""
import struct


def dword(v):
    return ("dword", v)


def sz(v):
    return ("sz", v)


def double(v):
    return ("double", v)


def quoted(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def value_line(name, value):
    kind, v = value
    head = quoted(name) + "="
    if kind == "dword":
        return head + "dword:%08x" % (v & 0xFFFFFFFF)
    if kind == "sz":
        return head + quoted(v)
    data = struct.pack("<d", v)
    return head + "hex:" + ",".join("%02x" % b for b in data)


def export(root, keys):
    # Sub-keys follow their parent in the order of their upper-cased names, as the export walks.
    order = sorted(keys, key=lambda k: [part.upper() for part in k.split("\\")])
    text = "Windows Registry Editor Version 5.00\r\n\r\n"
    for key in order:
        text += "[" + root + "\\" + key + "]\r\n"
        for name, value in keys[key]:
            text += value_line(name, value) + "\r\n"
        text += "\r\n"
    return b"\xff\xfe" + text.encode("utf-16-le")


def write(path, root, keys):
    with open(path, "wb") as f:
        f.write(export(root, keys))
