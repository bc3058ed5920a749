#!/usr/bin/python3
"""Generates the splash library's "PNG" pictures into splashpage/res/png/:
169..198 the 30 logo frames, 199 the rest frame, 200 the night background,
201 the wordmark; plus docs/images/splash-pictures.png (contact sheet) and
docs/images/splash-logo.gif (the logo turn over the background, by ImageMagick).

Run from anywhere: /usr/bin/python3 tools/pictures/splash_pictures.py
"""
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from picture_kit import (SS, write_resource_list, CJK_FONT, LATIN_BOLD, canvas, contact_sheet, font,  # noqa: E402
                         reduce, rgba, save, vertical_gradient)

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "splashpage", "res", "png")

FRAME = 140
FIRST_FRAME, FRAME_COUNT = 169, 30
LINE_CORE = rgba("#D8F3FF")
LINE_BLUE = rgba("#3FB4FF")
GLOW_BLUE = rgba("#1C7CFF")
# The mascot is drawn around x = 70 and moved right by MASCOT_DX, so that it stands
# over the centre of the wordmark and the slogan (the frame sits at x = 220, the
# wordmark at x = 224 with its letters centred).
MASCOT_DX = 8
CENTRE = (70.0 + MASCOT_DX, 74.0)
RING_RX, RING_RY, RING_TILT = 57.0, 16.0, math.radians(-18)


# --------------------------------------------------------------------------
# The mascot: a round cat head wearing a headset, drawn as lines.

def mascot_strokes(d, width):
    s = SS
    w = width * s

    def arc(box, a0, a1):
        d.arc(tuple(v * s for v in box), a0, a1, fill=255, width=int(w))

    def line(pts):
        d.line([(x * s, y * s) for x, y in pts], fill=255, width=int(w), joint="curve")

    # Head with ears.
    arc((42, 46, 98, 100), 0, 360)
    line([(47.5, 58), (46, 35), (61, 47.6)])
    line([(79, 47.6), (94, 35), (92.5, 58)])
    # Eyes: happy closed arcs; and a small smile.
    arc((53, 66, 63, 76), 200, 340)
    arc((77, 66, 87, 76), 200, 340)
    arc((64, 77, 76, 87), 30, 150)
    # Headset: band over the head, two ear cups and a microphone boom.
    arc((34, 32, 106, 104), 192, 348)
    d.rounded_rectangle((33 * s, 64 * s, 41 * s, 84 * s), radius=3 * s, outline=255, width=int(w))
    d.rounded_rectangle((99 * s, 64 * s, 107 * s, 84 * s), radius=3 * s, outline=255, width=int(w))
    arc((76, 64, 104, 96), 20, 105)
    d.ellipse((82 * s, 91.5 * s, 87 * s, 96.5 * s), fill=255)


def mascot_mask(width):
    img = Image.new("L", (FRAME * SS, FRAME * SS), 0)
    mascot_strokes(ImageDraw.Draw(img), width)
    return shifted(img.resize((FRAME, FRAME), Image.LANCZOS))


def shifted(mask):
    out = Image.new("L", mask.size, 0)
    out.paste(mask, (MASCOT_DX, 0))
    return out


def head_fill_mask():
    """The head's inside: dark, so that the ring behind it is hidden."""
    img = Image.new("L", (FRAME * SS, FRAME * SS), 0)
    d = ImageDraw.Draw(img)
    s = SS
    d.ellipse((43 * s, 47 * s, 97 * s, 99 * s), fill=255)
    d.polygon([(48 * s, 58 * s), (46.5 * s, 36.5 * s), (61 * s, 48.5 * s)], fill=255)
    d.polygon([(79 * s, 48.5 * s), (93.5 * s, 36.5 * s), (92 * s, 58 * s)], fill=255)
    return shifted(img.resize((FRAME, FRAME), Image.LANCZOS))


def colour_layer(mask, colour, gain=1.0):
    layer = Image.new("RGBA", mask.size, colour[:3] + (0,))
    layer.putalpha(mask.point(lambda v: min(255, int(v * gain * colour[3] / 255))))
    return layer


def glowing(mask, core_mask=None):
    """Blue glow, blue line and a pale core: the neon look."""
    out = Image.new("RGBA", mask.size, (0, 0, 0, 0))
    out.alpha_composite(colour_layer(mask.filter(ImageFilter.GaussianBlur(6)), GLOW_BLUE, 1.6))
    out.alpha_composite(colour_layer(mask.filter(ImageFilter.GaussianBlur(2.2)), GLOW_BLUE, 2.2))
    out.alpha_composite(colour_layer(mask, LINE_BLUE))
    if core_mask is not None:
        out.alpha_composite(colour_layer(core_mask, LINE_CORE))
    return out


# --------------------------------------------------------------------------
# The light ring: a tilted orbit with a bright comet running along it.

def ring_point(t):
    x, y = RING_RX * math.cos(t), RING_RY * math.sin(t)
    c, s = math.cos(RING_TILT), math.sin(RING_TILT)
    return CENTRE[0] + x * c - y * s, CENTRE[1] + x * s + y * c


def in_front(t):
    return math.sin(t) > 0


def ring_masks(head_angle, comet=True):
    """(back, front) masks of the ring for a comet head at head_angle (radians).
    The orbit is always faintly visible; behind the comet a tail fades out."""
    masks = {}
    for side in ("back", "front"):
        masks[side] = Image.new("L", (FRAME * SS, FRAME * SS), 0)
    draws = {k: ImageDraw.Draw(v) for k, v in masks.items()}
    steps = 360
    tail = math.radians(150)
    for i in range(steps):
        t0 = 2 * math.pi * i / steps
        t1 = 2 * math.pi * (i + 1) / steps
        side = "front" if in_front((t0 + t1) / 2) else "back"
        base = 70 if comet else 200
        level = base
        width = 1.2
        if comet:
            behind = (head_angle - t0) % (2 * math.pi)
            if behind < tail:
                k = 1 - behind / tail
                level = max(level, int(70 + 185 * k ** 1.6))
                width = 1.2 + 1.4 * k ** 2
        p0, p1 = ring_point(t0), ring_point(t1)
        draws[side].line((p0[0] * SS, p0[1] * SS, p1[0] * SS, p1[1] * SS), fill=level, width=int(width * SS))
    if comet:
        hx, hy = ring_point(head_angle)
        side = "front" if in_front(head_angle) else "back"
        r = 3.0 * SS
        draws[side].ellipse((hx * SS - r, hy * SS - r, hx * SS + r, hy * SS + r), fill=255)
    return tuple(m.resize((FRAME, FRAME), Image.LANCZOS) for m in (masks["back"], masks["front"]))


def comet_spark(head_angle):
    """A soft white star at the comet's head."""
    hx, hy = ring_point(head_angle)
    img = Image.new("L", (FRAME, FRAME), 0)
    ImageDraw.Draw(img).ellipse((hx - 4, hy - 4, hx + 4, hy + 4), fill=255)
    return img.filter(ImageFilter.GaussianBlur(3))


def logo_frame(head_angle, comet=True):
    back, front = ring_masks(head_angle, comet)
    out = Image.new("RGBA", (FRAME, FRAME), (0, 0, 0, 0))
    out.alpha_composite(glowing(back))
    head = head_fill_mask()
    out.alpha_composite(colour_layer(head, rgba("#071228", 235)))
    out.alpha_composite(glowing(mascot_mask(2.4), mascot_mask(0.9)))
    out.alpha_composite(glowing(front))
    if comet:
        spark = comet_spark(head_angle)
        if not in_front(head_angle):
            # Behind the head the spark is hidden where the head is.
            spark = Image.composite(Image.new("L", spark.size, 0), spark, head)
        out.alpha_composite(colour_layer(spark, (255, 255, 255, 255), 1.4))
    return out


# --------------------------------------------------------------------------
# Background and wordmark.

def night_background():
    w, h = 600, 400
    rnd = random.Random(20261214)
    img = vertical_gradient(w, h, rgba("#040817"), rgba("#0D1B3D"))
    # Horizon haze, slightly violet.
    haze = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(haze).ellipse((-120, 250, w + 120, 520), fill=(70, 60, 160, 110))
    img.alpha_composite(haze.filter(ImageFilter.GaussianBlur(50)))
    # Stars.
    stars = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    sd = ImageDraw.Draw(stars)
    for _ in range(90):
        x, y = rnd.uniform(0, w), rnd.uniform(0, 230)
        a = rnd.randint(60, 200)
        sd.ellipse((x, y, x + 1.6, y + 1.6), fill=(210, 225, 255, a))
    img.alpha_composite(stars.filter(ImageFilter.GaussianBlur(0.6)))
    # City skyline with lit windows, then blurred as if out of focus.
    city = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    cd = ImageDraw.Draw(city)
    x = -10
    while x < w:
        bw = rnd.randint(18, 46)
        top = rnd.randint(255, 330)
        if rnd.random() < 0.15:
            top -= rnd.randint(20, 45)
        cd.rectangle((x, top, x + bw, h), fill=(8, 14, 34, 255))
        for wy in range(top + 6, h, 7):
            for wx in range(x + 4, x + bw - 4, 6):
                if rnd.random() < 0.22:
                    colour = rnd.choice([(255, 196, 120), (140, 190, 255), (255, 230, 170)])
                    cd.rectangle((wx, wy, wx + 2, wy + 2), fill=colour + (rnd.randint(90, 200),))
        x += bw + rnd.randint(0, 6)
    img.alpha_composite(city.filter(ImageFilter.GaussianBlur(3.5)))
    # Bokeh.
    bokeh = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    bd = ImageDraw.Draw(bokeh)
    for _ in range(34):
        bx, by = rnd.uniform(0, w), rnd.uniform(230, 400)
        r = rnd.uniform(5, 16)
        colour = rnd.choice([(90, 150, 255), (170, 110, 255), (255, 170, 90), (80, 210, 255)])
        bd.ellipse((bx - r, by - r, bx + r, by + r), fill=colour + (rnd.randint(35, 80),))
    img.alpha_composite(bokeh.filter(ImageFilter.GaussianBlur(2.5)))
    # A calm dark plate behind the texts and a blue halo behind the logo.
    plate = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(plate).rounded_rectangle((150, 190, 450, 340), radius=60, fill=(4, 8, 22, 150))
    img.alpha_composite(plate.filter(ImageFilter.GaussianBlur(28)))
    halo = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(halo).ellipse((215, 70, 365, 200), fill=(30, 110, 255, 70))
    img.alpha_composite(halo.filter(ImageFilter.GaussianBlur(30)))
    # Vignette.
    vig = Image.new("L", (w, h), 0)
    ImageDraw.Draw(vig).ellipse((-140, -110, w + 140, h + 110), fill=255)
    vig = vig.filter(ImageFilter.GaussianBlur(60))
    dark = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    dark.putalpha(vig.point(lambda v: (255 - v) * 170 // 255))
    img.alpha_composite(dark)
    return img


def wordmark():
    w, h = 150, 39
    text = "TORVIA"
    f = font(LATIN_BOLD, 28 * SS)
    spacing = 3 * SS
    widths = [f.getlength(ch) for ch in text]
    total = sum(widths) + spacing * (len(text) - 1)
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    left, top, right, bottom = f.getbbox("T")
    x = (w * SS - total) / 2
    y = (h * SS - (bottom - top)) / 2 - top
    # Snap the cap height to whole target pixels.
    y = round(y / SS) * SS
    for ch, cw in zip(text, widths):
        d.text((x, y), ch, font=f, fill=(255, 255, 255, 255))
        x += cw + spacing
    return reduce(img, w, h)


# --------------------------------------------------------------------------

def splash_mockup(bg, frame, mark, status):
    img = bg.copy()
    img.alpha_composite(frame, (220, 60))
    img.alpha_composite(mark, (224, 201))
    d = ImageDraw.Draw(img)
    d.text((203, 259), "语  音  开  黑  •  游  戏 大  神", font=font(CJK_FONT, 14), fill=rgba("#F4F4F4"),
           stroke_width=0)
    d.text((264, 309), status, font=font(CJK_FONT, 12), fill=rgba("#F4F4F4"))
    return img


def main():
    pictures = {}
    for i in range(FRAME_COUNT):
        # The comet turns clockwise on screen, 12 degrees per frame; frame 30 would be frame 0 again.
        angle = 2 * math.pi * i / FRAME_COUNT + math.pi / 2
        pictures[FIRST_FRAME + i] = ("logo_%02d" % i, logo_frame(angle))
    pictures[199] = ("logo_rest", logo_frame(0, comet=False))
    bg = night_background()
    pictures[200] = ("background", bg)
    mark = wordmark()
    pictures[201] = ("wordmark", mark)
    for pid, (name, img) in pictures.items():
        expected = {200: (600, 400), 201: (150, 39)}.get(pid, (FRAME, FRAME))
        assert img.size == expected, (pid, img.size)
        save(img, os.path.join(OUT, "%d_%s.png" % (pid, name)))
    write_resource_list(OUT, [(pid, "%d_%s.png" % (pid, name)) for pid, (name, _) in pictures.items()],
                        "splashpage")

    docs = os.path.join(ROOT, "docs", "images")
    entries = [("mock-up: splash", splash_mockup(bg, pictures[169][1], mark, "正在启动.."))]
    for pid, (name, img) in sorted(pictures.items()):
        if pid <= 199 or pid == 201:
            # Shown over their place in the background, as the splash draws them.
            x, y = (220, 60) if pid <= 199 else (224, 201)
            shown = bg.crop((x, y, x + img.width, y + img.height))
            shown.alpha_composite(img)
            entries.append(("%d %s (on 200)" % (pid, name), shown))
        else:
            entries.append(("%d %s" % (pid, name), img))
    contact_sheet(entries, os.path.join(docs, "splash-pictures.png"),
                  "splashpage: PNG resources (checkerboard = transparent)", columns=6, cell_w=200)
    # Logo frames over their place in the background, as the splash shows them.
    tmp = tempfile.mkdtemp()
    try:
        cut = bg.crop((220, 60, 360, 200))
        for i in range(FRAME_COUNT):
            f = cut.copy()
            f.alpha_composite(pictures[FIRST_FRAME + i][1])
            f.convert("RGB").save(os.path.join(tmp, "f%02d.png" % i))
        frames = sorted(os.path.join(tmp, n) for n in os.listdir(tmp))
        subprocess.run(["convert", "-delay", "10", "-loop", "0"] + frames
                       + ["-layers", "Optimize", os.path.join(docs, "splash-logo.gif")], check=True)
    finally:
        shutil.rmtree(tmp)
    print("wrote %d pictures to %s" % (len(pictures), OUT))


if __name__ == "__main__":
    main()
