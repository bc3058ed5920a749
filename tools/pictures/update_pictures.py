#!/usr/bin/python3
"""Generates the updater's "PNG" pictures into Update/res/png/<id>_<name>.png and
a contact sheet into docs/images/update-pictures.png.

Run from anywhere: /usr/bin/python3 tools/pictures/update_pictures.py
Needs Debian's python3-pil and fonts-wqy-microhei (tools/setup/machine.sh).
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from picture_kit import (SS, write_resource_list, CJK_FONT, LATIN_BOLD, canvas, contact_sheet, font,  # noqa: E402
                         glow, reduce, rgba, save, vertical_gradient)

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "Update", "res", "png")

# Palette shared by every picture of the updater.
SKY_TOP = rgba("#1689F5")
SKY_BOTTOM = rgba("#63C3FF")
BRAND_BLUE = rgba("#108CFE")   # the progress track colour; also the "pressed" colour
GREY = rgba("#8A9099")         # normal state of text-like controls
DARK = rgba("#3C4048")         # hover state of text-like controls
WHITE = (255, 255, 255, 255)
PRODUCT = "Torvia"
AGREEMENT = "我已阅读并同意《Torvia用户协议》"

pictures = {}  # id -> (short name, image)


def add(pid, name, img):
    pictures[pid] = (name, img)


# --------------------------------------------------------------------------
# Product logo: a white speech bubble holding three sound bars, and the name.

def logo_mark(size):
    """The bubble mark, size × size pixels, white with blue bars, transparent."""
    s = size * SS
    img = canvas(size, size)
    d = ImageDraw.Draw(img)
    body = (0.04 * s, 0.06 * s, 0.96 * s, 0.80 * s)
    d.rounded_rectangle(body, radius=0.24 * s, fill=WHITE)
    d.polygon([(0.22 * s, 0.70 * s), (0.44 * s, 0.70 * s), (0.20 * s, 0.96 * s)], fill=WHITE)
    bar_w = 0.10 * s
    for cx, half in ((0.32, 0.12), (0.50, 0.22), (0.68, 0.12)):
        x = cx * s
        d.rounded_rectangle((x - bar_w / 2, 0.43 * s - half * s, x + bar_w / 2, 0.43 * s + half * s),
                            radius=bar_w / 2, fill=BRAND_BLUE)
    return reduce(img, size, size)


def draw_logo(base, x, y):
    """Mark and name at (x, y); returns the right edge. Used by 131, 141 and 142."""
    mark = logo_mark(24)
    base.alpha_composite(mark, (x, y + 1))
    f = font(LATIN_BOLD, 17)
    layer = Image.new("RGBA", base.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    left, top, right, bottom = f.getbbox(PRODUCT)
    tx = x + 28 - left
    ty = y + 13 - (bottom + top) // 2
    # A faint shadow keeps the white name readable on the lighter sky.
    shadow = Image.new("RGBA", base.size, (0, 0, 0, 0))
    ImageDraw.Draw(shadow).text((tx, ty + 1), PRODUCT, font=f, fill=(0, 60, 140, 90))
    base.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(1)))
    d.text((tx, ty), PRODUCT, font=f, fill=WHITE)
    base.alpha_composite(layer)
    return tx + right


# --------------------------------------------------------------------------
# Sky, clouds and the wave.

def sky(w, h):
    img = vertical_gradient(w, h, SKY_TOP, SKY_BOTTOM)
    # A soft sun glow at the upper right makes the flat gradient feel like sky.
    sun = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(sun).ellipse((w - 250, -170, w + 90, 150), fill=(255, 255, 255, 70))
    img.alpha_composite(sun.filter(ImageFilter.GaussianBlur(60)))
    return img


def cloud(w, h, puffs, shade=True):
    """A cloud of circles inside w × h; puffs are (cx, cy, r) in fractions of w/h/h."""
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    s = SS
    for cx, cy, r in puffs:
        # Each puff stays inside the picture, so no puff is cut flat at an edge.
        r = min(r * h, cy * h - 0.5, cx * w - 0.5, (1 - cx) * w - 0.5)
        d.ellipse(((cx * w - r) * s, (cy * h - r) * s, (cx * w + r) * s, (cy * h + r) * s), fill=WHITE)
    flat_top = max(cy for _, cy, _ in puffs) * h
    d.rounded_rectangle((0.08 * w * s, (flat_top - 0.05 * h) * s, 0.92 * w * s, h * s - 1),
                        radius=0.25 * h * s, fill=WHITE)
    img = reduce(img, w, h)
    if shade:
        # Light blue shading on the underside.
        tint = vertical_gradient(w, h, (255, 255, 255, 0), (214, 234, 252, 255))
        shaded = Image.composite(tint, Image.new("RGBA", (w, h), (0, 0, 0, 0)), img.getchannel("A"))
        img = Image.alpha_composite(img, shaded)
        img.putalpha(Image.eval(img.getchannel("A"), lambda a: a))
    return img


CLOUD_SHAPES = [
    (120, 48, [(0.30, 0.62, 0.36), (0.55, 0.45, 0.45), (0.78, 0.66, 0.30)]),
    (90, 38, [(0.32, 0.60, 0.38), (0.62, 0.52, 0.44)]),
    (160, 56, [(0.20, 0.70, 0.28), (0.40, 0.48, 0.42), (0.63, 0.42, 0.46), (0.84, 0.68, 0.30)]),
    (70, 30, [(0.38, 0.58, 0.40), (0.66, 0.64, 0.34)]),
]


def soft_clouds(img, specs, alpha):
    """Blurred translucent clouds far away in the sky."""
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    for (x, y, idx, scale) in specs:
        w, h, puffs = CLOUD_SHAPES[idx]
        c = cloud(int(w * scale), int(h * scale), puffs, shade=False)
        layer.alpha_composite(c, (x, y))
    a = layer.getchannel("A").point(lambda v: v * alpha // 255)
    layer.putalpha(a)
    img.alpha_composite(layer.filter(ImageFilter.GaussianBlur(2)))


def wave_layer(w, h, base_y, amp, periods, phase, fill):
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    pts = []
    for i in range(0, w * SS + 1, SS):
        x = i / SS
        y = base_y + amp * math.sin(2 * math.pi * periods * x / w + phase)
        pts.append((i, y * SS))
    pts += [(w * SS, h * SS), (0, h * SS)]
    d.polygon(pts, fill=fill)
    return reduce(img, w, h)


def background_141():
    w, h = 640, 360
    img = sky(w, h)
    soft_clouds(img, [(360, 64, 0, 1.2), (470, 128, 3, 1.0), (150, 110, 1, 0.9)], 60)
    # Two translucent swells behind the white wave give it depth.
    img.alpha_composite(wave_layer(w, h, 196, 12, 1.2, 2.4, (255, 255, 255, 60)))
    img.alpha_composite(wave_layer(w, h, 206, 10, 0.9, 0.6, (255, 255, 255, 110)))
    img.alpha_composite(wave_layer(w, h, 218, 8, 1.1, 3.6, WHITE))
    draw_logo(img, 14, 10)
    hero(img, 320, 112)
    return img


def hero(img, cx, cy):
    """The product's mark and name large in the free sky above the button, with the
    product's slogan (the same words the start-up splash shows)."""
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    mark = logo_mark(56)
    name_font = font(LATIN_BOLD, 40)
    left, top, right, bottom = name_font.getbbox(PRODUCT)
    gap = 14
    total = 56 + gap + (right - left)
    x0 = cx - total // 2
    layer.alpha_composite(mark, (x0, cy - 28 - 14))
    d = ImageDraw.Draw(layer)
    d.text((x0 + 56 + gap - left, cy - 14 - (bottom + top) // 2 - 1), PRODUCT, font=name_font, fill=WHITE)
    slogan = "语音开黑 · 游戏大神"
    sf = font(CJK_FONT, 16)
    sl, st, sr, sb = sf.getbbox(slogan)
    # Letter-spaced slogan, centred under the name.
    spacing = 4
    widths = [sf.getlength(ch) for ch in slogan]
    sw = int(sum(widths) + spacing * (len(slogan) - 1))
    x = cx - sw // 2
    for ch, cw in zip(slogan, widths):
        d.text((x, cy + 30), ch, font=sf, fill=(255, 255, 255, 225))
        x += cw + spacing
    shadow = Image.new("RGBA", img.size, (0, 0, 0, 0))
    shadow.putalpha(layer.getchannel("A").point(lambda v: v * 80 // 255))
    shadow = Image.composite(Image.new("RGBA", img.size, (0, 50, 130, 255)), Image.new("RGBA", img.size, (0, 0, 0, 0)),
                             shadow.getchannel("A").filter(ImageFilter.GaussianBlur(4)))
    img.alpha_composite(shadow, (0, 2))
    img.alpha_composite(layer)


def background_142():
    w, h = 640, 340
    img = sky(w, h)
    soft_clouds(img, [(40, 70, 2, 0.8), (520, 60, 0, 0.9), (440, 20, 3, 0.7)], 70)
    # Clouds along the bottom: a pale back row, then a white front row.
    back = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    for x, y, idx, sc in [(-30, 262, 2, 1.3), (150, 270, 0, 1.5), (330, 258, 2, 1.2), (500, 266, 0, 1.4)]:
        cw, ch, puffs = CLOUD_SHAPES[idx]
        back.alpha_composite(cloud(int(cw * sc), int(ch * sc), puffs), (x, y))
    back.putalpha(back.getchannel("A").point(lambda v: v * 150 // 255))
    img.alpha_composite(back)
    front = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    for x, y, idx, sc in [(-40, 290, 0, 1.6), (120, 296, 2, 1.3), (300, 288, 1, 1.8),
                          (430, 294, 2, 1.4), (560, 286, 1, 1.5)]:
        cw, ch, puffs = CLOUD_SHAPES[idx]
        front.alpha_composite(cloud(int(cw * sc), int(ch * sc), puffs), (x, y))
    img.alpha_composite(front)
    # A soft pale floor under the front row, so that no sky shows at the bottom edge.
    floor = vertical_gradient(w, 44, (244, 249, 255, 0), (244, 249, 255, 255))
    img.alpha_composite(floor, (0, h - 44))
    draw_logo(img, 14, 10)
    return img


# --------------------------------------------------------------------------
# The sailing boat (progress indicator): its hull rests on the bar below it.

def boat():
    w, h = 45, 40
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    s = SS
    # Mast.
    d.rectangle((22 * s, 3 * s, 23.4 * s, 31 * s), fill=rgba("#F4F8FF"))
    # Main sail and fore sail.
    d.polygon([(21.4 * s, 4 * s), (21.4 * s, 29 * s), (5 * s, 29 * s)], fill=WHITE)
    d.polygon([(24 * s, 8 * s), (24 * s, 29 * s), (37 * s, 29 * s)], fill=rgba("#DDEEFF"))
    # A stripe on the main sail.
    d.polygon([(21.4 * s, 18 * s), (21.4 * s, 22 * s), (11.6 * s, 22 * s), (14.1 * s, 18 * s)],
              fill=rgba("#FF9C3A"))
    # Pennant.
    d.polygon([(23.4 * s, 3 * s), (30 * s, 5 * s), (23.4 * s, 7 * s)], fill=rgba("#FF9C3A"))
    # Hull.
    d.polygon([(2 * s, 31 * s), (43 * s, 31 * s), (37 * s, 38 * s), (8 * s, 38 * s)], fill=rgba("#FF8A1F"))
    d.polygon([(2 * s, 31 * s), (43 * s, 31 * s), (41.5 * s, 33 * s), (3.5 * s, 33 * s)], fill=rgba("#FFC27A"))
    img = reduce(img, w, h)
    # Soft shadow under the sails so the white reads on a light sky.
    shadow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    shadow.putalpha(img.getchannel("A").point(lambda v: v * 70 // 255))
    shadow = Image.composite(Image.new("RGBA", (w, h), (0, 50, 120, 255)), Image.new("RGBA", (w, h), (0, 0, 0, 0)),
                             shadow.getchannel("A").filter(ImageFilter.GaussianBlur(1.2)))
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.alpha_composite(shadow, (0, 0))
    out.alpha_composite(img)
    return out


# --------------------------------------------------------------------------
# Buttons.

def pill_button(top, bottom, text_colour, pressed=False):
    w, h = 160, 36
    grad = vertical_gradient(w * SS, h * SS, top, bottom)
    mask = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w * SS - 1, h * SS - 1), radius=h * SS // 2, fill=255)
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    img.paste(grad, (0, 0), mask)
    if not pressed:
        # A thin highlight along the top edge.
        hl = Image.new("L", (w * SS, h * SS), 0)
        ImageDraw.Draw(hl).rounded_rectangle((SS, SS, w * SS - 1 - SS, h * SS - 1 - SS), radius=(h - 2) * SS // 2,
                                            outline=90, width=SS)
        hl = Image.composite(hl, Image.new("L", hl.size, 0),
                             vertical_gradient(w * SS, h * SS, (0, 0, 0, 255), (0, 0, 0, 0)).getchannel("A"))
        img.alpha_composite(Image.merge("RGBA", (Image.new("L", hl.size, 255),) * 3 + (hl,)))
        img.putalpha(Image.composite(img.getchannel("A"), Image.new("L", mask.size, 0), mask))
    img = reduce(img, w, h)
    f = font(CJK_FONT, 16)
    text = "立即安装"
    d = ImageDraw.Draw(img)
    left, top_, right, bottom_ = f.getbbox(text, stroke_width=0)
    ref = f.getbbox("立")
    x = (w - (right - left)) // 2 - left
    y = (h - (ref[3] - ref[1])) // 2 - ref[1] + (1 if pressed else 0)
    # Faux bold: the font has one weight, a hair of stroke thickens it.
    big = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    ImageDraw.Draw(big).text((x * SS, y * SS), text, font=font(CJK_FONT, 16 * SS), fill=text_colour,
                             stroke_width=2, stroke_fill=text_colour)
    img.alpha_composite(reduce(big, w, h))
    del d
    return img


def square_glyph(kind, pressed):
    """25 × 25 close cross or minimize bar."""
    w = h = 25
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    s = SS
    if pressed:
        d.rounded_rectangle((0, 0, w * s - 1, h * s - 1), radius=3 * s, fill=rgba("#0A72D8"))
    colour = WHITE if pressed else rgba("#E4F1FF")
    if kind == "close":
        a, b = 7.5 * s, 17.5 * s
        d.line((a, a, b, b), fill=colour, width=int(1.7 * s))
        d.line((a, b, b, a), fill=colour, width=int(1.7 * s))
    img = reduce(img, w, h)
    if kind == "minimize":
        # Exactly two pixel rows, no smoothing.
        ImageDraw.Draw(img).rectangle((7, 12, 17, 13), fill=colour)
    return img


def outlined_button(text, border, text_colour, fill):
    w, h = 60, 26
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, w * SS - 1, h * SS - 1), radius=3 * SS, fill=fill, outline=border, width=SS)
    img = reduce(img, w, h)
    f = font(CJK_FONT, 13)
    ref = f.getbbox("浏")
    left, _, right, _ = f.getbbox(text)
    x = (w - (right - left)) // 2 - left
    y = (h - (ref[3] - ref[1])) // 2 - ref[1]
    ImageDraw.Draw(img).text((x, y), text, font=f, fill=text_colour)
    return img


def agreement_line(colour, ticked):
    w, h = 196, 12
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    s = SS
    box = (0.5 * s, 0.5 * s, 11.5 * s, 11.5 * s)
    if ticked:
        d.rounded_rectangle((0, 0.5 * s, 11 * s, 11.5 * s), radius=2 * s, fill=colour)
        d.line([(2.6 * s, 6.2 * s), (4.8 * s, 8.4 * s), (8.7 * s, 3.6 * s)], fill=WHITE, width=int(1.5 * s),
               joint="curve")
    else:
        d.rounded_rectangle((0, 0.5 * s, 11 * s, 11.5 * s), radius=2 * s, fill=WHITE, outline=colour, width=s)
    del box
    img = reduce(img, w, h)
    f = font(CJK_FONT, 11)
    ref = f.getbbox("我")
    y = (h - (ref[3] - ref[1])) // 2 - ref[1]
    ImageDraw.Draw(img).text((16, y), AGREEMENT, font=f, fill=colour)
    return img


def fold_label(text, w, colour, down):
    h = 11
    f = font(CJK_FONT, 11)
    tw = int(f.getlength(text))
    arrow_w = 7
    gap = 3
    x0 = w - (tw + gap + arrow_w)  # right-aligned: the label sits at the dialog's right edge
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    ax = (x0 + tw + gap) * SS
    if down:
        pts = [(ax, 4 * SS), (ax + 3.5 * SS, 7.5 * SS), (ax + 7 * SS, 4 * SS)]
    else:
        pts = [(ax, 7.5 * SS), (ax + 3.5 * SS, 4 * SS), (ax + 7 * SS, 7.5 * SS)]
    d.line(pts, fill=colour, width=int(1.3 * SS), joint="curve")
    img = reduce(img, w, h)
    ref = f.getbbox("自")
    y = (h - (ref[3] - ref[1])) // 2 - ref[1]
    ImageDraw.Draw(img).text((x0, y), text, font=f, fill=colour)
    return img


def build():
    add(130, "boat", boat())

    mark_canvas = Image.new("RGBA", (96, 32), (0, 0, 0, 0))
    right = draw_logo(mark_canvas, 2, 3)
    assert right <= 96, right
    add(131, "logo", mark_canvas)
    for i, (w, h, puffs) in enumerate(CLOUD_SHAPES):
        add(132 + i, "cloud%d" % (i + 1), cloud(w, h, puffs))
    add(136, "gradient", vertical_gradient(640, 340, SKY_TOP, SKY_BOTTOM))

    add(141, "background", background_141())
    add(142, "background_installing", background_142())

    add(143, "install_normal", pill_button(rgba("#3AAEFF"), rgba("#0A7CF0"), WHITE))
    add(144, "install_pale", pill_button(rgba("#B5DCFF"), rgba("#94C8F8"), (255, 255, 255, 235)))
    add(145, "install_pressed", pill_button(rgba("#0B78E2"), rgba("#0862BE"), rgba("#E8F3FF"), pressed=True))

    add(147, "close_normal", square_glyph("close", False))
    add(146, "close_pressed", square_glyph("close", True))
    add(149, "minimize_normal", square_glyph("minimize", False))
    add(148, "minimize_pressed", square_glyph("minimize", True))

    add(151, "browse_normal", outlined_button("浏览", rgba("#C9CED6"), GREY, WHITE))
    add(150, "browse_pressed", outlined_button("浏览", BRAND_BLUE, BRAND_BLUE, rgba("#EEF6FF")))
    add(157, "browse_hover", outlined_button("浏览", rgba("#5B6069"), DARK, WHITE))

    add(158, "agreement_ticked_normal", agreement_line(GREY, True))
    add(159, "agreement_ticked_pressed", agreement_line(BRAND_BLUE, True))
    add(165, "agreement_ticked_hover", agreement_line(DARK, True))
    add(161, "agreement_empty_normal", agreement_line(GREY, False))
    add(162, "agreement_empty_pressed", agreement_line(BRAND_BLUE, False))
    add(164, "agreement_empty_hover", agreement_line(DARK, False))

    add(169, "custom_normal", fold_label("自定义安装", 73, GREY, True))
    add(167, "custom_pressed", fold_label("自定义安装", 73, BRAND_BLUE, True))
    add(168, "custom_hover", fold_label("自定义安装", 73, DARK, True))
    add(153, "fold_normal", fold_label("收起", 39, GREY, False))
    add(166, "fold_pressed", fold_label("收起", 39, BRAND_BLUE, False))
    add(152, "fold_hover", fold_label("收起", 39, DARK, False))


EXPECTED_SIZES = {
    130: (45, 40), 141: (640, 360), 142: (640, 340),
    143: (160, 36), 144: (160, 36), 145: (160, 36),
    146: (25, 25), 147: (25, 25), 148: (25, 25), 149: (25, 25),
    150: (60, 26), 151: (60, 26), 157: (60, 26),
    158: (196, 12), 159: (196, 12), 165: (196, 12), 161: (196, 12), 162: (196, 12), 164: (196, 12),
    167: (73, 11), 168: (73, 11), 169: (73, 11), 152: (39, 11), 153: (39, 11), 166: (39, 11),
}


# Where each control picture sits in its backdrop (background id, x, y), from the layout.
BACKDROP_AT = {130: (142, 300, 120)}
BACKDROP_AT.update({i: (141, 245, 230) for i in (143, 144, 145)})
BACKDROP_AT.update({i: (141, 607, 4) for i in (146, 147)})
BACKDROP_AT.update({i: (141, 576, 4) for i in (148, 149)})
BACKDROP_AT.update({i: (141, 455, 281) for i in (150, 151, 157)})
BACKDROP_AT.update({i: (141, 10, 318) for i in (158, 159, 165, 161, 162, 164)})
BACKDROP_AT.update({i: (141, 557, 318) for i in (167, 168, 169)})
BACKDROP_AT.update({i: (141, 591, 338) for i in (152, 153, 166)})


def mockup(folded=True, installing=False):
    """The dialog as the skin code composes it, for the contact sheet only."""
    h = 340 if folded else 360
    if installing:
        img = pictures[142][1].copy()
    else:
        img = pictures[141][1].crop((0, 0, 640, h))
    d = ImageDraw.Draw(img)
    f = font(CJK_FONT, 14)
    d.text((109, 16 - 1), "1.4.2", font=f, fill=WHITE, stroke_width=0)
    W, H = 640, h

    def put(pid, x, y):
        img.alpha_composite(pictures[pid][1], (x, y))
    put(147, W - 33, 4)
    put(149, W - 64, 4)
    if installing:
        # 42 percent: indicator, track, fill and text as the progress control draws them.
        w, ih, f_ = 360, 40, 0.42
        put(130, 145 + int(w * f_ - 45), 120)
        bar = canvas(w, 18)
        bd = ImageDraw.Draw(bar)
        bd.rounded_rectangle((0, 0, w * SS, 18 * SS), radius=9 * SS, fill=BRAND_BLUE)
        bd.rounded_rectangle((0, 0, w * f_ * SS, 18 * SS), radius=9 * SS, fill=WHITE)
        img.alpha_composite(reduce(bar, w, 18), (145, 120 + ih))
        d.text((145 + w // 2 - 10, 120 + ih + 28), "42%", font=font(CJK_FONT, 24), fill=WHITE)
    else:
        put(143, 245, 230)
        put(158, 10, H - 22)
        if folded:
            put(169, W - 83, H - 22)
        else:
            d.rectangle((205, 281, 444, 306), fill=WHITE, outline=rgba("#C9CED6"))
            d.text((211, 286), "C:\\Program Files", font=font(CJK_FONT, 12), fill=DARK)
            put(151, 455, 281)
            put(153, W - 49, H - 22)
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, W - 1, H - 1), radius=8, fill=255)
    img.putalpha(mask)
    return img


def main():
    build()
    for pid, (name, img) in pictures.items():
        if pid in EXPECTED_SIZES:
            assert img.size == EXPECTED_SIZES[pid], (pid, img.size)
        save(img, os.path.join(OUT, "%d_%s.png" % (pid, name)))
    write_resource_list(OUT, [(pid, "%d_%s.png" % (pid, name)) for pid, (name, _) in pictures.items()],
                        "Update")
    entries = []
    for pid, (name, img) in sorted(pictures.items()):
        label = "%d %s %d×%d" % (pid, name, *img.size)
        if pid in BACKDROP_AT:
            # Small controls are shown twice as large over the backdrop they are drawn on.
            bg_id, x, y = BACKDROP_AT[pid]
            shown = pictures[bg_id][1].crop((x, y, x + img.width, y + img.height))
            shown.alpha_composite(img)
            img = shown.resize((img.width * 2, img.height * 2), Image.NEAREST)
            label += " (2×, on %d)" % bg_id
        entries.append((label, img))
    entries = [("mock-up: choosing, folded", mockup(True)), ("mock-up: choosing, unfolded", mockup(False)),
               ("mock-up: downloading 42%", mockup(True, True))] + entries
    contact_sheet(entries, os.path.join(ROOT, "docs", "images", "update-pictures.png"),
                  "Update: PNG resources (checkerboard = transparent)", columns=3, cell_w=680)
    print("wrote %d pictures to %s" % (len(pictures), OUT))


if __name__ == "__main__":
    main()
