"""Reading, writing and comparing screenshots without outside packages.

Reads 24/32-bit uncompressed BMP (as SDL_SaveBMP writes them) and 8-bit PNG
(grey, RGB, palette, with or without alpha; not interlaced); writes RGB PNG.
Pixels are kept as a bytes object of RGB triples, row by row.
"""

import struct
import zlib


class Image:
    def __init__(self, width, height, rgb):
        if len(rgb) != width * height * 3:
            raise ValueError("pixel data does not match %dx%d" % (width, height))
        self.width = width
        self.height = height
        self.rgb = bytes(rgb)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, w, h):
        rows = []
        for row in range(y, y + h):
            start = (row * self.width + x) * 3
            rows.append(self.rgb[start:start + w * 3])
        return Image(w, h, b"".join(rows))


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"\x89PNG\r\n\x1a\n"):
        return _decode_png(data, path)
    if data.startswith(b"BM"):
        return _decode_bmp(data, path)
    raise ValueError("%s: neither PNG nor BMP" % path)


def png_size(path):
    """(width, height) from a PNG's header, or None when it is not a PNG."""
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError:
        return None
    if len(head) < 24 or not head.startswith(b"\x89PNG\r\n\x1a\n") or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def save_png(image, path):
    raw = b"".join(b"\x00" + image.rgb[y * image.width * 3:(y + 1) * image.width * 3]
                   for y in range(image.height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Difference:
    """How two images differ: pixels whose largest channel difference is
    above the tolerance, and the largest difference seen."""

    def __init__(self, differing, largest, total):
        self.differing = differing
        self.largest = largest
        self.total = total

    def __str__(self):
        return "%d of %d pixels differ (largest channel difference %d)" % (
            self.differing, self.total, self.largest)


def compare(actual, expected, channel_tolerance):
    if (actual.width, actual.height) != (expected.width, expected.height):
        raise ValueError("sizes differ: %dx%d against %dx%d" % (
            actual.width, actual.height, expected.width, expected.height))
    differing = largest = 0
    a, e = actual.rgb, expected.rgb
    for i in range(0, len(a), 3):
        d = max(abs(a[i] - e[i]), abs(a[i + 1] - e[i + 1]), abs(a[i + 2] - e[i + 2]))
        if d > largest:
            largest = d
        if d > channel_tolerance:
            differing += 1
    return Difference(differing, largest, actual.width * actual.height)


def difference_map(actual, expected, channel_tolerance):
    """Differing pixels in red over a dimmed copy of the expected image."""
    out = bytearray()
    a, e = actual.rgb, expected.rgb
    for i in range(0, len(a), 3):
        d = max(abs(a[i + k] - e[i + k]) for k in range(3))
        if d > channel_tolerance:
            out += b"\xff\x00\x00"
        else:
            out += bytes(v // 3 for v in e[i:i + 3])
    return Image(actual.width, actual.height, out)


def _decode_bmp(data, path):
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bpp, compression = struct.unpack_from("<iiHHI", data, 18)
    if bpp not in (24, 32) or compression not in (0, 3):
        raise ValueError("%s: unsupported BMP (%d bits, compression %d)" % (path, bpp, compression))
    bottom_up = height > 0
    height = abs(height)
    step = bpp // 8
    stride = (width * step + 3) & ~3
    rows = []
    for y in range(height):
        src = offset + (height - 1 - y if bottom_up else y) * stride
        row = data[src:src + width * step]
        rgb = bytearray(width * 3)
        rgb[0::3] = row[2::step]
        rgb[1::3] = row[1::step]
        rgb[2::3] = row[0::step]
        rows.append(bytes(rgb))
    return Image(width, height, b"".join(rows))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(raw, width, height, bpp):
    stride = width * bpp
    out = bytearray()
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, corner)) & 0xFF
            elif kind != 0:
                raise ValueError("bad PNG filter %d" % kind)
        out += line
        previous = line
    return out


def _decode_png(data, path):
    pos = 8
    idat = b""
    palette = None
    header = None
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("%s: PNG without header" % path)
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0 or (colour == 3 and palette is None):
        raise ValueError("%s: unsupported PNG (depth %d, colour type %d, interlace %d)"
                         % (path, depth, colour, interlace))
    pixels = _unfilter(zlib.decompress(idat), width, height, channels)
    if colour == 2:
        rgb = pixels
    elif colour == 6:
        rgb = bytearray(width * height * 3)
        for k in range(3):
            rgb[k::3] = pixels[k::4]
    elif colour == 3:
        rgb = b"".join(palette[i * 3:i * 3 + 3] for i in pixels)
    else:
        grey = pixels[0::channels]
        rgb = bytearray(width * height * 3)
        for k in range(3):
            rgb[k::3] = grey
    return Image(width, height, bytes(rgb))
