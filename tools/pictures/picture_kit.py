"""Small drawing kit shared by the picture generators.

Shapes are drawn at SS times the target size and reduced with a Lanczos filter
(Pillow reduces RGBA with premultiplied alpha), which gives smooth edges that
still land on whole pixels. Small text is drawn at its real size so that the
font's own hinting keeps it crisp.
"""
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

SS = 4  # supersampling factor for shapes

CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
LATIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def font(path, size):
    return ImageFont.truetype(path, size)


def rgba(hex_colour, alpha=255):
    hex_colour = hex_colour.lstrip("#")
    return tuple(int(hex_colour[i:i + 2], 16) for i in (0, 2, 4)) + (alpha,)


def canvas(w, h, fill=(0, 0, 0, 0), scale=SS):
    return Image.new("RGBA", (w * scale, h * scale), fill)


def reduce(img, w, h):
    return img.resize((w, h), Image.LANCZOS)


def vertical_gradient(w, h, top, bottom):
    """Opaque or translucent top-to-bottom gradient; colours are RGBA tuples."""
    img = Image.new("RGBA", (w, h))
    px = img.load()
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(4))
        for x in range(w):
            px[x, y] = c
    return img


def paste_over(base, layer, xy=(0, 0)):
    base.alpha_composite(layer, xy)
    return base


def text_size(fnt, text, stroke=0):
    left, top, right, bottom = fnt.getbbox(text, stroke_width=stroke)
    return right - left, bottom - top, left, top


def draw_text_centered(img, box, text, fnt, colour, stroke=0, dy=0):
    """Centre `text` inside box=(x0, y0, x1, y1) by its ink box, on whole pixels."""
    d = ImageDraw.Draw(img)
    w, h, left, top = text_size(fnt, text, stroke)
    x = box[0] + ((box[2] - box[0]) - w) // 2 - left
    y = box[1] + ((box[3] - box[1]) - h) // 2 - top + dy
    d.text((x, y), text, font=fnt, fill=colour, stroke_width=stroke, stroke_fill=colour)


def glow(layer, radius, strength=1.0):
    """A blurred copy of `layer` with its alpha scaled by `strength`."""
    blurred = layer.filter(ImageFilter.GaussianBlur(radius))
    if strength != 1.0:
        a = blurred.getchannel("A").point(lambda v: min(255, int(v * strength)))
        blurred.putalpha(a)
    return blurred


def save(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # Fixed settings and no metadata, so that running the generator again gives
    # byte-identical files.
    img.save(path, "PNG", optimize=True)


def contact_sheet(entries, path, title, columns=4, cell_w=300, bg="#2b2f36"):
    """entries: list of (label, image). Each picture sits on a checkerboard at 1:1
    (scaled down only when wider than the cell)."""
    label_font = font(CJK_FONT, 13)
    title_font = font(CJK_FONT, 18)
    pad = 12
    rows = []
    for i in range(0, len(entries), columns):
        rows.append(entries[i:i + columns])
    row_heights = []
    for row in rows:
        hmax = 0
        for _, im in row:
            w, h = im.size
            if w > cell_w - 2 * pad:
                h = int(h * (cell_w - 2 * pad) / w)
            hmax = max(hmax, h)
        row_heights.append(hmax + 24 + 2 * pad)
    sheet_w = columns * cell_w
    sheet_h = 44 + sum(row_heights)
    sheet = Image.new("RGBA", (sheet_w, sheet_h), rgba(bg))
    d = ImageDraw.Draw(sheet)
    d.text((pad, 12), title, font=title_font, fill=(255, 255, 255, 255))
    y = 44
    for row, rh in zip(rows, row_heights):
        for c, (label, im) in enumerate(row):
            x0 = c * cell_w
            w, h = im.size
            if w > cell_w - 2 * pad:
                nw = cell_w - 2 * pad
                im = im.resize((nw, int(h * nw / w)), Image.LANCZOS)
                w, h = im.size
            px = x0 + (cell_w - w) // 2
            py = y + pad
            checker = Image.new("RGBA", (w, h))
            cd = ImageDraw.Draw(checker)
            for cy in range(0, h, 8):
                for cx in range(0, w, 8):
                    shade = 200 if (cx // 8 + cy // 8) % 2 else 235
                    cd.rectangle((cx, cy, cx + 7, cy + 7), fill=(shade, shade, shade, 255))
            checker.alpha_composite(im)
            sheet.paste(checker, (px, py))
            tw = d.textlength(label, font=label_font)
            d.text((x0 + (cell_w - tw) / 2, py + h + 6), label, font=label_font,
                   fill=(220, 224, 230, 255))
        y += rh
    save(sheet.convert("RGB"), path)


def write_resource_list(folder, entries, what):
    """pictures.rc next to the PNG files: one `<id> PNG "<file>"` line per picture,
    for the deliverable's resource script to #include with this folder on the
    resource compiler's include path (windres finds the files through -I)."""
    lines = [
        "// %s: \"PNG\" resources, written by tools/pictures; do not edit." % what,
        "// #include \"pictures.rc\" from the resource script, with this folder on the",
        "// resource compiler's include path.",
    ]
    for pid, file_name in sorted(entries):
        lines.append('%d PNG "%s"' % (pid, file_name))
    with open(os.path.join(folder, "pictures.rc"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
