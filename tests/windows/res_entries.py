"""The entries of a 32-bit .res file: (type, name, language) -> data bytes."""

import struct


def _identifier(data, at):
    """A resource type or name: 0xFFFF and a number, or a zero-terminated UTF-16 text."""
    (first,) = struct.unpack_from("<H", data, at)
    if first == 0xFFFF:
        (number,) = struct.unpack_from("<H", data, at + 2)
        return number, at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def read_res_entries(data):
    entries = {}
    at = 0
    while at + 8 <= len(data):
        data_size, header_size = struct.unpack_from("<II", data, at)
        kind, after = _identifier(data, at + 8)
        name, after = _identifier(data, after)
        after = (after + 3) & ~3
        _, _, language = struct.unpack_from("<IHH", data, after)
        body = data[at + header_size:at + header_size + data_size]
        # The leading empty entry only marks the format.
        if not (data_size == 0 and kind == 0 and name == 0):
            entries[(kind, name, language)] = body
        at = (at + header_size + data_size + 3) & ~3
    return entries
