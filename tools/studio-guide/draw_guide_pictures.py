#!/usr/bin/env python3
"""Draws the pictures of the AI studio onboarding guide into assets/images/ai/.

Each picture is a schematic mock-up of the screen its guide page describes (cards, lists, panels,
text as rounded bars) in the application's light palette ("<name>.png") and dark palette
("d<name>.png"). The drawings are SVG made from a few shared parts, rasterised at 960 x 570 (the
guide's 32:19 frame) by FFmpeg's librsvg decoder. Nothing is random, so a run gives the same
files. Run it from the checkout's root after changing a part; the PNG files are committed.
"""
import os
import subprocess
import tempfile

W, H = 960, 570

LIGHT = {
    "window": "#F4F6FA", "sidebar": "#EDF0F5", "surface": "#FFFFFF", "card": "#FFFFFF",
    "border": "#D5DAE3", "divider": "#E6E9EF", "text": "#3A4250", "soft": "#C9CFD8",
    "faint": "#E6E9EF", "primary": "#2563EB", "primarySoft": "#DCE6FD", "muted": "#F3F5F9",
    "green": "#22A06B", "orange": "#F08C2E", "violet": "#7C5CE0", "pink": "#E0528A",
    "added": "#DDF5EC", "removed": "#FFE4E4", "shadow": "#1F2329",
}
DARK = {
    "window": "#15171C", "sidebar": "#1B1E24", "surface": "#1F2229", "card": "#272B33",
    "border": "#3B414C", "divider": "#30353E", "text": "#C9CFD8", "soft": "#5A6270",
    "faint": "#3B414C", "primary": "#4F7BF0", "primarySoft": "#2B3656", "muted": "#252932",
    "green": "#3CB984", "orange": "#F0A050", "violet": "#9C84F0", "pink": "#EC79A6",
    "added": "#24453B", "removed": "#4A2E33", "shadow": "#000000",
}
ACCENTS = ("primary", "violet", "green", "orange", "pink")


class Canvas:
    def __init__(self, c):
        self.c = c
        self.parts = []

    def add(self, svg):
        self.parts.append(svg)

    def rect(self, x, y, w, h, fill, r=0, stroke=None, opacity=1.0):
        edge = f' stroke="{self.c[stroke]}" stroke-width="1"' if stroke else ""
        self.add(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{self.c[fill]}"'
                 f' fill-opacity="{opacity}"{edge}/>')

    def card(self, x, y, w, h, r=10, fill="card"):
        self.add(f'<rect x="{x}" y="{y + 2}" width="{w}" height="{h}" rx="{r}" fill="{self.c["shadow"]}" fill-opacity="0.06"/>')
        self.rect(x, y, w, h, fill, r, "border")

    def line(self, x, y, w, kind="soft", h=8):
        self.rect(x, y, w, h, kind, h / 2)

    def circle(self, cx, cy, r, fill, opacity=1.0):
        self.add(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{self.c[fill]}" fill-opacity="{opacity}"/>')

    def avatar(self, cx, cy, r, accent):
        self.circle(cx, cy, r, accent, 0.85)
        self.circle(cx, cy - r * 0.22, r * 0.32, "surface", 0.9)
        self.add(f'<path d="M{cx - r * 0.55} {cy + r * 0.62} Q{cx} {cy + r * 0.05} {cx + r * 0.55} {cy + r * 0.62} Z"'
                 f' fill="{self.c["surface"]}" fill-opacity="0.9"/>')

    def button(self, x, y, w, h=30, filled=True):
        if filled:
            self.rect(x, y, w, h, "primary", 8)
            self.rect(x + w * 0.25, y + h / 2 - 4, w * 0.5, 8, "surface", 4, opacity=0.85)
        else:
            self.rect(x, y, w, h, "card", 8, "border")
            self.rect(x + w * 0.25, y + h / 2 - 4, w * 0.5, 8, "soft", 4)

    def toggle(self, x, y, on):
        self.rect(x, y, 36, 20, "primary" if on else "faint", 10)
        self.circle(x + (26 if on else 10), y + 10, 7, "surface")

    def check(self, x, y, on):
        if on:
            self.rect(x, y, 16, 16, "primary", 4)
            self.add(f'<path d="M{x + 4} {y + 8} L{x + 7} {y + 11} L{x + 12} {y + 5}" stroke="{self.c["surface"]}"'
                     ' stroke-width="2" fill="none" stroke-linecap="round"/>')
        else:
            self.rect(x, y, 16, 16, "card", 4, "border")

    def bar(self, x, y, w, share, accent="primary"):
        self.rect(x, y, w, 6, "faint", 3)
        self.rect(x, y, max(6, w * share), 6, accent, 3)

    def svg(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">'
                + "".join(self.parts) + "</svg>")


def window(k):
    """The main window around every screen: sidebar, title bar; the content area starts at (88, 56)."""
    k.rect(0, 0, W, H, "window")
    k.rect(0, 0, 72, H, "sidebar")
    k.rect(16, 18, 40, 40, "primary", 10)
    for i in range(6):
        k.rect(24, 90 + i * 48, 24, 24, "primary" if i == 4 else "soft", 6, opacity=1.0 if i == 4 else 0.7)
    k.rect(72, 0, W - 72, 44, "surface")
    k.rect(72, 44, W - 72, 1, "divider")
    k.line(92, 18, 120, "soft")
    k.circle(W - 36, 22, 12, "soft")


def page_header(k, title=150, buttons=2):
    k.line(92, 66, title, "text", 14)
    k.line(92, 90, title * 1.4, "soft")
    for i in range(buttons):
        k.button(W - 24 - (i + 1) * 112 + 12, 64, 100, 32, filled=i == 0)


def home(k):
    window(k)
    page_header(k)
    for i, w in enumerate((96, 84)):
        k.rect(92 + i * 108, 112, w, 28, "primarySoft", 14)
    k.rect(92, 152, 200, 32, "muted", 10, "border")
    k.rect(96, 156, 96, 24, "card", 8)
    k.line(120, 164, 48, "text")
    k.line(216, 164, 48, "soft")
    for row in range(2):
        for col in range(3):
            x, y = 92 + col * 284, 200 + row * 182
            k.card(x, y, 268, 166)
            if row == 0 and col == 0:
                k.rect(x + 1, y + 1, 266, 164, "primarySoft", 10, opacity=0.8)
                k.circle(x + 134, y + 62, 22, "primary")
                k.add(f'<path d="M{x + 124} {y + 62} H{x + 144} M{x + 134} {y + 52} V{y + 72}" stroke="{k.c["surface"]}" stroke-width="3" stroke-linecap="round"/>')
                k.line(x + 84, y + 104, 100, "primary")
                k.line(x + 64, y + 124, 140, "soft")
                continue
            accent = ACCENTS[(row * 3 + col) % len(ACCENTS)]
            k.rect(x + 16, y + 16, 40, 40, accent, 10)
            k.line(x + 68, y + 20, 110, "text", 10)
            k.circle(x + 240, y + 24, 5, "green" if col != 2 else "orange")
            k.line(x + 68, y + 40, 70, "soft")
            k.line(x + 16, y + 72, 220, "soft")
            k.line(x + 16, y + 88, 160, "soft")
            for a in range(3):
                k.avatar(x + 30 + a * 22, y + 132, 13, ACCENTS[(a + col) % len(ACCENTS)])
            k.line(x + 180, y + 128, 70, "faint")


def overview(k):
    window(k)
    page_header(k, 180, 1)
    for i in range(4):
        x = 92 + i * 212
        k.card(x, 116, 196, 90)
        k.rect(x + 16, 132, 32, 32, ACCENTS[i], 8, opacity=0.85)
        k.line(x + 60, 136, 60, "soft")
        k.line(x + 60, 152, 90, "text", 14)
        k.line(x + 16, 182, 120, "faint")
    k.card(92, 222, 520, 324)
    k.line(112, 242, 120, "text", 10)
    heights = (120, 180, 90, 210, 160, 240, 140, 200, 110, 230)
    for i, h in enumerate(heights):
        k.rect(124 + i * 46, 520 - h, 26, h, "primary" if i % 3 else "violet", 6, opacity=0.85)
    k.rect(112, 522, 480, 1, "divider")
    k.card(628, 222, 312, 324)
    k.line(648, 242, 90, "text", 10)
    for i in range(5):
        y = 276 + i * 52
        k.avatar(664, y + 14, 16, ACCENTS[i % len(ACCENTS)])
        k.line(690, y + 4, 90, "text")
        k.bar(690, y + 22, 170, (5 - i) / 5.5, ACCENTS[i % len(ACCENTS)])


def members(k):
    window(k)
    page_header(k, 140, 1)
    for i in range(6):
        x, y = 92 + (i % 3) * 176, 116 + (i // 3) * 206
        k.card(x, y, 162, 192)
        k.avatar(x + 81, y + 58, 32, ACCENTS[i % len(ACCENTS)])
        k.line(x + 36, y + 104, 90, "text", 10)
        k.line(x + 26, y + 124, 110, "soft")
        k.rect(x + 36, y + 150, 90, 22, "primarySoft", 11)
    k.card(628, 96, 312, 450, 14, "surface")
    k.line(648, 118, 130, "text", 12)
    k.rect(648, 146, 272, 32, "muted", 8, "border")
    for i in range(6):
        y = 196 + i * 50
        k.check(652, y + 10, i in (0, 2, 3))
        k.avatar(696, y + 18, 15, ACCENTS[(i + 2) % len(ACCENTS)])
        k.line(720, y + 8, 110, "text")
        k.line(720, y + 22, 150, "soft")
    k.button(808, 502, 112, 32)


def skills(k):
    window(k)
    page_header(k, 160, 1)
    k.card(92, 116, 250, 430)
    k.avatar(217, 176, 38, "violet")
    k.line(167, 228, 100, "text", 12)
    k.line(142, 250, 150, "soft")
    for i in range(4):
        k.rect(112, 286 + i * 60, 210, 46, "muted", 8)
        k.line(124, 298 + i * 60, 90, "text")
        k.line(124, 314 + i * 60, 150, "soft")
    for i in range(6):
        x, y = 358 + (i % 2) * 296, 116 + (i // 2) * 146
        k.card(x, y, 282, 132)
        k.rect(x + 16, y + 16, 36, 36, ACCENTS[(i + 1) % len(ACCENTS)], 10, opacity=0.85)
        k.line(x + 64, y + 20, 120, "text", 10)
        k.line(x + 64, y + 38, 70, "soft")
        k.line(x + 16, y + 70, 240, "soft")
        k.line(x + 16, y + 86, 200, "soft")
        k.rect(x + 16, y + 104, 60, 16, "primarySoft", 8)
        k.rect(x + 84, y + 104, 60, 16, "muted", 8)


def new_skill(k):
    skills(k)
    k.rect(0, 0, W, H, "shadow", 0, opacity=0.35)
    x, y, w, h = 250, 70, 460, 440
    k.card(x, y, w, h, 16, "surface")
    k.line(x + 28, y + 28, 140, "text", 14)
    for i, (label, tall) in enumerate(((70, 36), (90, 120), (60, 36))):
        top = y + 70 + [0, 74, 232][i]
        k.line(x + 28, top, label, "text")
        k.rect(x + 28, top + 18, w - 56, tall, "muted", 8, "border")
        if tall > 40:
            for j in range(4):
                k.line(x + 42, top + 34 + j * 20, [300, 340, 260, 180][j], "soft")
        else:
            k.line(x + 42, top + 32, 160, "soft")
    k.button(x + w - 28 - 100, y + h - 54, 100, 34)
    k.button(x + w - 28 - 212, y + h - 54, 100, 34, filled=False)


def skill_manual(k):
    window(k)
    k.card(92, 64, 848, 482, 14, "surface")
    k.rect(116, 88, 52, 52, "violet", 12, opacity=0.85)
    k.line(184, 94, 200, "text", 14)
    k.line(184, 118, 300, "soft")
    k.rect(116, 160, 800, 1, "divider")
    k.line(116, 180, 90, "text", 10)
    for j in range(3):
        k.line(116, 202 + j * 18, [760, 700, 520][j], "soft")
    for i in range(2):
        x = 116 + i * 408
        k.rect(x, 272, 392, 250, "muted", 12, "border")
        k.rect(x + 16, 288, 80, 22, "primarySoft" if i == 0 else "added", 11)
        for j in range(7):
            k.line(x + 16, 328 + j * 24, [340, 300, 360, 240, 320, 280, 200][j], "soft")


def assign_skills(k):
    window(k)
    page_header(k, 170, 1)
    k.card(92, 116, 270, 430)
    for i in range(6):
        y = 132 + i * 66
        if i == 1:
            k.rect(100, y - 6, 254, 60, "primarySoft", 10)
        k.avatar(128, y + 24, 20, ACCENTS[i % len(ACCENTS)])
        k.line(158, y + 12, 110, "text")
        k.line(158, y + 30, 150, "soft")
    k.card(378, 116, 562, 430)
    k.line(398, 136, 160, "text", 12)
    for i in range(7):
        y = 176 + i * 50
        k.rect(398, y, 522, 40, "muted" if i % 2 == 0 else "card", 8)
        k.check(412, y + 12, i in (0, 1, 4))
        k.rect(440, y + 8, 24, 24, ACCENTS[(i + 3) % len(ACCENTS)], 6, opacity=0.8)
        k.line(476, y + 10, 150, "text")
        k.line(476, y + 24, 260, "soft")


def studio_capabilities(k):
    window(k)
    page_header(k, 190, 0)
    for i, w in enumerate((80, 80, 80, 80)):
        k.rect(92 + i * 96, 112, w, 28, "primary" if i == 3 else "muted", 14)
    for i in range(6):
        x, y = 92 + (i % 2) * 428, 160 + (i // 2) * 128
        k.card(x, y, 412, 112)
        k.rect(x + 18, y + 18, 44, 44, ACCENTS[i % len(ACCENTS)], 12, opacity=0.85)
        k.line(x + 76, y + 22, 140, "text", 10)
        k.line(x + 76, y + 42, 240, "soft")
        k.line(x + 76, y + 58, 180, "soft")
        k.toggle(x + 356, y + 20, i in (0, 3, 4))
        k.rect(x + 18, y + 80, 64, 18, "added" if i in (0, 3, 4) else "muted", 9)


def wizard(k, step):
    window(k)
    k.rect(0, 0, W, H, "shadow", 0, opacity=0.3)
    x, y, w, h = 180, 56, 600, 470
    k.card(x, y, w, h, 16, "surface")
    k.line(x + 28, y + 26, 130, "text", 14)
    for i in range(2):
        cx = x + 220 + i * 160
        active = i + 1 <= step
        k.circle(cx, y + 78, 14, "primary" if active else "faint")
        k.line(cx + 22, y + 74, 70, "text" if active else "soft")
    k.rect(x + 250, y + 77, 110, 2, "primary" if step == 2 else "faint")
    if step == 1:
        for i, tall in enumerate((40, 110, 64)):
            top = y + 118 + [0, 72, 214][i]
            k.line(x + 28, top, 90, "text")
            k.rect(x + 28, top + 18, w - 56, tall, "muted", 8, "border")
            k.line(x + 42, top + 32, [220, 420, 360][i], "soft")
            if tall > 40:
                k.line(x + 42, top + 52, 300, "soft")
            if tall > 80:
                k.line(x + 42, top + 72, 240, "soft")
    else:
        k.line(x + 28, y + 118, 110, "text")
        for i in range(4):
            cx, cy = x + 28 + (i % 2) * 280, y + 144 + (i // 2) * 112
            chosen = i == 1
            k.rect(cx, cy, 264, 96, "primarySoft" if chosen else "card", 12, "primary" if chosen else "border")
            k.rect(cx + 16, cy + 16, 36, 36, ACCENTS[i % len(ACCENTS)], 10, opacity=0.85)
            k.line(cx + 64, cy + 20, 110, "text")
            k.line(cx + 64, cy + 38, 150, "soft")
            for a in range(3):
                k.avatar(cx + 30 + a * 20, cy + 74, 11, ACCENTS[(a + i) % len(ACCENTS)])
        k.line(x + 28, y + 384, 90, "text")
        k.rect(x + 28, y + 402, 200, 30, "muted", 8, "border")
    k.button(x + w - 28 - 110, y + h - 52, 110, 34)
    k.button(x + w - 28 - 230, y + h - 52, 110, 34, filled=False)


def task_board(k):
    window(k)
    k.card(88, 60, 180, 494)
    for i in range(7):
        k.rect(100, 80 + i * 44, 156, 32, "primarySoft" if i == 0 else "card", 8)
        k.line(112, 92 + i * 44, [70, 90, 60, 80, 70, 60, 90][i], "text" if i == 0 else "soft")
    for i in range(5):
        y = 60 + i * 100
        selected = i == 1
        k.rect(282, y, 370, 88, "primarySoft" if selected else "card", 12, "primary" if selected else "border")
        k.line(298, y + 14, 180, "text", 10)
        k.rect(580, y + 12, 56, 18, ["added", "primarySoft", "muted", "added", "removed"][i], 9)
        k.line(298, y + 34, 260, "soft")
        k.bar(298, y + 58, 240, [1.0, 0.6, 0.15, 1.0, 0.35][i], ["green", "primary", "orange", "green", "pink"][i])
        for a in range(3):
            k.avatar(576 + a * 20, y + 62, 10, ACCENTS[(a + i) % len(ACCENTS)])
    k.card(666, 60, 278, 494)
    k.line(684, 80, 160, "text", 12)
    k.line(684, 102, 110, "soft")
    k.bar(684, 128, 240, 0.6)
    for i in range(5):
        y = 156 + i * 56
        k.circle(694, y + 12, 7, "primary" if i < 3 else "faint")
        if i < 4:
            k.rect(693, y + 20, 2, 44, "faint")
        k.line(712, y + 4, 130, "text")
        k.line(712, y + 20, 190, "soft")
    k.button(684, 510, 116, 30, filled=False)
    k.button(808, 510, 116, 30)


def results(k):
    window(k)
    page_header(k, 200, 1)
    for i in range(4):
        x = 92 + i * 212
        k.card(x, 116, 196, 78)
        k.line(x + 16, 132, 70, "soft")
        k.line(x + 16, 152, 100, ACCENTS[i], 16)
    k.card(92, 210, 360, 336)
    k.line(112, 228, 110, "text", 10)
    for i in range(5):
        y = 262 + i * 54
        k.circle(124, y + 12, 9, ACCENTS[i % len(ACCENTS)])
        if i < 4:
            k.rect(123, y + 22, 2, 42, "faint")
        k.line(146, y + 4, 150, "text")
        k.line(146, y + 20, 240, "soft")
    for i in range(4):
        x, y = 468 + (i % 2) * 240, 210 + (i // 2) * 170
        k.card(x, y, 228, 156)
        k.rect(x + 14, y + 14, 200, 64, "muted", 8)
        k.line(x + 14, y + 90, 150, "text")
        k.line(x + 14, y + 108, 190, "soft")
        k.rect(x + 14, y + 126, 54, 16, "primarySoft", 8)


def draft_preview(k):
    window(k)
    k.card(92, 60, 600, 486, 14, "surface")
    k.line(122, 86, 320, "text", 18)
    k.line(122, 118, 180, "soft")
    k.rect(122, 142, 540, 1, "divider")
    widths = (540, 520, 530, 380, 0, 540, 500, 526, 300, 0, 540, 512, 420)
    y = 162
    for w in widths:
        if w:
            k.line(122, y, w, "soft")
        y += 22 if w else 14
    k.rect(122, 462, 540, 60, "primarySoft", 10)
    k.line(140, 478, 280, "primary")
    k.line(140, 496, 200, "soft")
    k.card(708, 60, 232, 486)
    k.line(726, 80, 120, "text", 10)
    for i in range(3):
        k.button(726, 112 + i * 46, 196, 34, filled=i == 0)
    for i in range(4):
        y = 270 + i * 66
        k.rect(726, y, 196, 56, "muted", 8)
        k.line(738, y + 12, 120, "text")
        k.line(738, y + 30, 160, "soft")


def compare(k):
    window(k)
    page_header(k, 170, 1)
    for col in range(2):
        x = 92 + col * 428
        k.card(x, 116, 412, 430)
        k.rect(x + 16, 132, 70, 22, "primarySoft" if col else "muted", 11)
        k.line(x + 100, 139, 110, "soft")
        for i in range(13):
            y = 172 + i * 28
            mark = (i in (2, 7)) and "removed" or (i in (3, 8, 9)) and "added" or None
            if mark and ((col == 0 and mark == "removed") or (col == 1 and mark == "added")):
                k.rect(x + 10, y - 6, 392, 22, mark, 5)
            k.line(x + 22, y, [360, 330, 350, 300, 370, 250, 340, 320, 360, 280, 350, 310, 200][(i + col) % 13], "soft")


PICTURES = {
    "1": home, "2": overview, "3": members, "4": skills, "5-1": new_skill, "5-2": skill_manual,
    "6-1": assign_skills, "6-2": studio_capabilities, "7": lambda k: wizard(k, 1),
    "8": lambda k: wizard(k, 2), "9": task_board, "10": results, "11": draft_preview, "12": compare,
}


def main():
    out = os.path.join("assets", "images", "ai")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name, draw in PICTURES.items():
            for prefix, colours in (("", LIGHT), ("d", DARK)):
                k = Canvas(colours)
                draw(k)
                source = os.path.join(scratch, "picture.svg")
                with open(source, "w", encoding="utf-8") as f:
                    f.write(k.svg())
                subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", source, "-frames:v", "1",
                                "-pix_fmt", "rgb24", os.path.join(out, prefix + name + ".png")], check=True)


if __name__ == "__main__":
    main()
