#!/usr/bin/env python3
"""Draws the application's own stickers of the Xiaohongshu note field into assets/images/xhs/.

Each sticker is a small face (or a potato, or a dog) in the spirit of its name, drawn as SVG from
a few shared parts and rasterised to a 64 x 64 PNG by FFmpeg's librsvg decoder. Run it from the
checkout's root after changing a part; the PNG files are committed.
"""
import os
import subprocess
import tempfile

YELLOW = ("#FFCC4D", "#E8A317")
RED = ("#FF8A65", "#E0533A")
GREY = ("#C9CED6", "#8A929E")
GOLD = ("#F2B33D", "#B97A12")
DARK = ("#6D4C3D", "#3E2A20")
TAN = ("#E8C48F", "#B08347")
INK = "#5B3A1E"


def face(fill, shape="round"):
    body, edge = fill
    if shape == "potato":
        return f'<path d="M14 30 C12 14 30 6 42 10 C56 14 58 30 54 42 C50 56 30 60 20 52 C12 46 15 38 14 30 Z" fill="{body}" stroke="{edge}" stroke-width="2"/>' \
               f'<circle cx="22" cy="20" r="1.6" fill="{edge}"/><circle cx="46" cy="48" r="1.6" fill="{edge}"/>'
    if shape == "dog":
        return f'<path d="M10 12 L22 18 L16 34 Z" fill="{edge}"/><path d="M54 12 L42 18 L48 34 Z" fill="{edge}"/>' \
               f'<circle cx="32" cy="35" r="24" fill="{body}" stroke="{edge}" stroke-width="2"/>' \
               f'<ellipse cx="32" cy="44" rx="12" ry="9" fill="#FFF3DF"/><ellipse cx="32" cy="39" rx="4" ry="3" fill="{INK}"/>'
    if shape == "peek":
        return f'<circle cx="46" cy="34" r="26" fill="{body}" stroke="{edge}" stroke-width="2"/>' \
               f'<rect x="0" y="0" width="22" height="64" fill="#9C7B5B"/><rect x="20" y="0" width="3" height="64" fill="#7A5A3C"/>'
    return f'<circle cx="32" cy="33" r="27" fill="{body}" stroke="{edge}" stroke-width="2"/>'


def eyes(kind, dx=0):
    l, r = 22 + dx, 42 + dx
    if kind == "dot":
        return f'<circle cx="{l}" cy="28" r="3.4" fill="{INK}"/><circle cx="{r}" cy="28" r="3.4" fill="{INK}"/>'
    if kind == "smile":
        return f'<path d="M{l-5} 30 Q{l} 22 {l+5} 30" stroke="{INK}" stroke-width="3" fill="none" stroke-linecap="round"/>' \
               f'<path d="M{r-5} 30 Q{r} 22 {r+5} 30" stroke="{INK}" stroke-width="3" fill="none" stroke-linecap="round"/>'
    if kind == "closed":
        return f'<path d="M{l-5} 28 Q{l} 33 {l+5} 28" stroke="{INK}" stroke-width="3" fill="none" stroke-linecap="round"/>' \
               f'<path d="M{r-5} 28 Q{r} 33 {r+5} 28" stroke="{INK}" stroke-width="3" fill="none" stroke-linecap="round"/>'
    if kind == "line":
        return f'<path d="M{l-5} 29 H{l+5} M{r-5} 29 H{r+5}" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
    if kind == "wide":
        return f'<circle cx="{l}" cy="27" r="7" fill="#fff" stroke="{INK}" stroke-width="1.5"/><circle cx="{r}" cy="27" r="7" fill="#fff" stroke="{INK}" stroke-width="1.5"/>' \
               f'<circle cx="{l+1}" cy="28" r="3.6" fill="{INK}"/><circle cx="{r+1}" cy="28" r="3.6" fill="{INK}"/>' \
               f'<circle cx="{l+2.5}" cy="26" r="1.3" fill="#fff"/><circle cx="{r+2.5}" cy="26" r="1.3" fill="#fff"/>'
    if kind == "side":
        return f'<ellipse cx="{l}" cy="28" rx="6" ry="4.5" fill="#fff" stroke="{INK}" stroke-width="1.5"/><ellipse cx="{r}" cy="28" rx="6" ry="4.5" fill="#fff" stroke="{INK}" stroke-width="1.5"/>' \
               f'<circle cx="{l+3}" cy="28.5" r="2.8" fill="{INK}"/><circle cx="{r+3}" cy="28.5" r="2.8" fill="{INK}"/>'
    if kind == "x":
        return f'<path d="M{l-4} 24 L{l+4} 32 M{l+4} 24 L{l-4} 32 M{r-4} 24 L{r+4} 32 M{r+4} 24 L{r-4} 32" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
    if kind == "heart":
        return "".join(f'<path d="M{c} 33 L{c-6} 26 A3.4 3.4 0 0 1 {c} 22.5 A3.4 3.4 0 0 1 {c+6} 26 Z" fill="#F0476B"/>' for c in (l, r))
    if kind == "star":
        return "".join(f'<path d="M{c} 21 L{c+2} 26 L{c+7} 26.5 L{c+3} 29.5 L{c+4.5} 34.5 L{c} 31.5 L{c-4.5} 34.5 L{c-3} 29.5 L{c-7} 26.5 L{c-2} 26 Z" fill="#FF9F1C" stroke="{INK}" stroke-width="1"/>' for c in (l, r))
    if kind == "wink":
        return f'<path d="M{l-5} 29 Q{l} 23 {l+5} 29" stroke="{INK}" stroke-width="3" fill="none" stroke-linecap="round"/><circle cx="{r}" cy="28" r="3.4" fill="{INK}"/>'
    if kind == "half":
        return f'<path d="M{l-5} 27 H{l+5} M{r-5} 27 H{r+5}" stroke="{INK}" stroke-width="2.5" stroke-linecap="round"/>' \
               f'<path d="M{l-4} 27 A4 3 0 0 0 {l+4} 27 Z M{r-4} 27 A4 3 0 0 0 {r+4} 27 Z" fill="{INK}"/>'
    return ""


def brows(kind):
    if kind == "angry":
        return f'<path d="M15 19 L27 23 M49 19 L37 23" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
    if kind == "sad":
        return f'<path d="M16 22 L27 18 M48 22 L37 18" stroke="{INK}" stroke-width="2.5" stroke-linecap="round"/>'
    if kind == "up":
        return f'<path d="M16 19 Q22 15 28 19 M36 19 Q42 15 48 19" stroke="{INK}" stroke-width="2.5" fill="none" stroke-linecap="round"/>'
    return ""


def mouth(kind):
    if kind == "smile":
        return f'<path d="M22 41 Q32 50 42 41" stroke="{INK}" stroke-width="3" fill="none" stroke-linecap="round"/>'
    if kind == "grin":
        return f'<path d="M18 38 H46 Q44 54 32 54 Q20 54 18 38 Z" fill="{INK}"/><path d="M22 47 Q32 51 42 47 Q40 53 32 53 Q24 53 22 47 Z" fill="#F27A8A"/>'
    if kind == "o":
        return f'<ellipse cx="32" cy="45" rx="5" ry="6.5" fill="{INK}"/>'
    if kind == "frown":
        return f'<path d="M23 48 Q32 40 41 48" stroke="{INK}" stroke-width="3" fill="none" stroke-linecap="round"/>'
    if kind == "flat":
        return f'<path d="M25 45 H39" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
    if kind == "smirk":
        return f'<path d="M25 45 Q34 47 41 40" stroke="{INK}" stroke-width="3" fill="none" stroke-linecap="round"/>'
    if kind == "tongue":
        return f'<path d="M22 41 Q32 48 42 41" stroke="{INK}" stroke-width="3" fill="none" stroke-linecap="round"/><path d="M28 44 Q28 55 33 55 Q38 55 38 44 Z" fill="#F0476B" stroke="{INK}" stroke-width="1.5"/>'
    if kind == "kiss":
        return f'<path d="M30 40 Q36 42 31 45 Q36 48 30 50" stroke="{INK}" stroke-width="2.6" fill="none" stroke-linecap="round"/>'
    if kind == "wavy":
        return f'<path d="M21 45 Q24.5 41 28 45 T35 45 T42 45" stroke="{INK}" stroke-width="2.6" fill="none" stroke-linecap="round"/>'
    if kind == "open":
        return f'<path d="M22 48 Q32 36 42 48 Z" fill="{INK}"/>'
    return ""


EXTRAS = {
    "blush": '<ellipse cx="15" cy="38" rx="5" ry="3" fill="#FF8FA3" opacity="0.8"/><ellipse cx="49" cy="38" rx="5" ry="3" fill="#FF8FA3" opacity="0.8"/>',
    "bigblush": '<ellipse cx="15" cy="37" rx="7" ry="4.5" fill="#FF6F91" opacity="0.75"/><ellipse cx="49" cy="37" rx="7" ry="4.5" fill="#FF6F91" opacity="0.75"/>',
    "tears": '<path d="M17 32 Q13 44 17 50 Q21 44 17 32 Z M47 32 Q43 44 47 50 Q51 44 47 32 Z" fill="#5DADE2"/>',
    "stream": '<path d="M19 32 V58 M45 32 V58" stroke="#5DADE2" stroke-width="5" stroke-linecap="round" opacity="0.9"/>',
    "sweat": '<path d="M50 8 Q44 18 50 22 Q56 18 50 8 Z" fill="#5DADE2" stroke="#2E86C1" stroke-width="1"/>',
    "wave": '<path d="M50 44 q4 -14 8 -16 q3 0 1 6 l3 -8 q3 -1 2 4 l2 -5 q3 0 1 6 q2 10 -7 16 Z" fill="#FFD98A" stroke="#C98A1A" stroke-width="1.5"/>',
    "party": '<path d="M20 12 L32 -4 L44 12 Z" fill="#7E57C2" stroke="#4527A0" stroke-width="1.5" transform="translate(0 6)"/><circle cx="32" cy="2" r="3" fill="#FF7043"/><circle cx="10" cy="12" r="2" fill="#26C6DA"/><circle cx="56" cy="18" r="2" fill="#FF7043"/><rect x="6" y="24" width="3" height="3" fill="#66BB6A"/>',
    "phone": '<rect x="44" y="32" width="16" height="26" rx="3" fill="#455A64"/><rect x="46.5" y="35" width="11" height="18" fill="#90CAF9"/>',
    "thumb": '<path d="M40 58 H56 Q60 58 60 54 V44 Q60 40 56 40 H50 L52 32 Q52 27 48 28 L42 40 H40 Z" fill="#FFD98A" stroke="#C98A1A" stroke-width="1.5"/>',
    "puff": '<circle cx="52" cy="48" r="4" fill="#E3F2FD" stroke="#90A4AE"/><circle cx="58" cy="42" r="3" fill="#E3F2FD" stroke="#90A4AE"/>',
    "finger": '<path d="M30 40 Q30 34 33 34 Q36 34 36 40 L38 58 H28 Z" fill="#FFD98A" stroke="#C98A1A" stroke-width="1.5"/>',
    "hands": '<ellipse cx="8" cy="38" rx="6" ry="8" fill="#FFD98A" stroke="#C98A1A" stroke-width="1.5"/><ellipse cx="56" cy="38" rx="6" ry="8" fill="#FFD98A" stroke="#C98A1A" stroke-width="1.5"/>',
    "melon": '<path d="M40 46 A16 16 0 0 0 62 46 Z" fill="#E53935" stroke="#2E7D32" stroke-width="3"/><circle cx="47" cy="49" r="1.2" fill="#212121"/><circle cx="53" cy="51" r="1.2" fill="#212121"/><circle cx="57" cy="48" r="1.2" fill="#212121"/>',
    "palm": '<path d="M14 20 Q14 12 20 12 H44 Q50 12 50 20 V42 Q50 50 42 50 H22 Q14 50 14 42 Z" fill="#FFD98A" stroke="#C98A1A" stroke-width="1.5" opacity="0.97"/><path d="M24 12 V30 M32 12 V30 M40 12 V30" stroke="#C98A1A" stroke-width="1.5"/>',
    "zzz": '<text x="42" y="18" font-family="sans-serif" font-weight="bold" font-size="14" fill="#5C6BC0">z</text><text x="50" y="10" font-family="sans-serif" font-weight="bold" font-size="10" fill="#5C6BC0">z</text>',
    "heart": '<path d="M54 20 L47 12 A4 4 0 0 1 54 8 A4 4 0 0 1 61 12 Z" fill="#F0476B"/>',
    "question": '<text x="44" y="26" font-family="sans-serif" font-weight="bold" font-size="24" fill="#FFB300" stroke="#7A4F00" stroke-width="1">?</text>',
    "bag": '<rect x="42" y="38" width="20" height="20" rx="3" fill="#FF5A79" stroke="#B0283F" stroke-width="1.5"/><path d="M47 38 Q47 31 52 31 Q57 31 57 38" stroke="#B0283F" stroke-width="2" fill="none"/>',
    "cracks": '<path d="M14 18 L20 24 L17 30 M48 14 L44 22 L50 26" stroke="#6B7280" stroke-width="1.6" fill="none"/>',
    "cover": '<path d="M20 44 Q20 38 26 38 H38 Q44 38 44 44 V52 Q44 58 38 58 H26 Q20 58 20 52 Z" fill="#FFD98A" stroke="#C98A1A" stroke-width="1.5"/>',
    "fear": '<path d="M9 20 A24 24 0 0 1 55 20 Q32 14 9 20 Z" fill="#7FA7E0" opacity="0.75"/>',
    "tea": '<path d="M42 34 H60 L57 60 H45 Z" fill="#D7B899" stroke="#8D6E63" stroke-width="1.5"/><rect x="41" y="31" width="20" height="4" rx="2" fill="#8D6E63"/><path d="M54 31 L58 18" stroke="#EF5350" stroke-width="2.5"/><circle cx="48" cy="55" r="1.6" fill="#3E2723"/><circle cx="53" cy="56" r="1.6" fill="#3E2723"/>',
    "wall": '<rect x="54" y="6" width="10" height="54" fill="#BCAAA4"/><path d="M54 18 H64 M54 32 H64 M54 46 H64" stroke="#8D6E63" stroke-width="1.4"/><ellipse cx="52" cy="36" rx="5" ry="7" fill="#FFD98A" stroke="#C98A1A" stroke-width="1.5"/>',
}

STICKERS = {
    "doge": (TAN, "dog", "half", "", "smirk", []),
    "再见R": (YELLOW, "round", "smile", "", "smile", ["wave"]),
    "大笑R": (YELLOW, "round", "smile", "", "grin", []),
    "扶墙R": (YELLOW, "round", "x", "", "wavy", ["wall"]),
    "派对R": (YELLOW, "round", "smile", "", "grin", ["party"]),
    "自拍R": (YELLOW, "round", "wink", "", "smile", ["phone"]),
    "萌萌哒R": (YELLOW, "round", "wide", "", "smile", ["blush"]),
    "哇R": (YELLOW, "round", "wide", "up", "o", []),
    "可怜R": (YELLOW, "round", "wide", "sad", "frown", ["tears"]),
    "失望R": (YELLOW, "round", "closed", "sad", "frown", []),
    "抓狂R": (RED, "round", "x", "angry", "open", []),
    "生气R": (RED, "round", "dot", "angry", "frown", []),
    "色色R": (YELLOW, "round", "heart", "", "grin", []),
    "黄金薯R": (GOLD, "potato", "smile", "", "smile", ["blush"]),
    "赞R": (YELLOW, "round", "smile", "", "smile", ["thumb"]),
    "叹气R": (YELLOW, "round", "closed", "sad", "flat", ["puff"]),
    "害羞R": (YELLOW, "round", "closed", "", "smile", ["bigblush"]),
    "抠鼻R": (YELLOW, "round", "half", "", "flat", ["finger"]),
    "皱眉R": (YELLOW, "round", "dot", "angry", "flat", []),
    "鄙视R": (YELLOW, "round", "side", "up", "smirk", []),
    "暗中观察R": (YELLOW, "peek", "side", "", "flat", []),
    "扯脸H": (YELLOW, "round", "x", "", "tongue", ["hands"]),
    "吃瓜R": (YELLOW, "round", "dot", "up", "o", ["melon"]),
    "得意R": (YELLOW, "round", "smile", "up", "smirk", []),
    "捂脸R": (YELLOW, "round", "closed", "", "grin", ["palm"]),
    "睡觉R": (YELLOW, "round", "closed", "", "o", ["zzz"]),
    "飞吻R": (YELLOW, "round", "wink", "", "kiss", ["heart"]),
    "黑薯问号R": (DARK, "potato", "wide", "", "flat", ["question"]),
    "买爆R": (YELLOW, "round", "star", "", "grin", ["bag"]),
    "吧唧R": (YELLOW, "round", "closed", "", "kiss", ["blush"]),
    "微笑R": (YELLOW, "round", "dot", "", "smile", []),
    "斜眼R": (YELLOW, "round", "side", "", "flat", []),
    "石化R": (GREY, "round", "dot", "", "flat", ["cracks"]),
    "吐舌头H": (YELLOW, "round", "wink", "", "tongue", []),
    "偷笑R": (YELLOW, "round", "smile", "", "", ["cover", "blush"]),
    "哭惹R": (YELLOW, "round", "closed", "sad", "open", ["stream"]),
    "惊恐R": (YELLOW, "round", "wide", "sad", "o", ["fear"]),
    "汗颜R": (YELLOW, "round", "line", "", "smile", ["sweat"]),
    "笑哭R": (YELLOW, "round", "smile", "", "grin", ["tears"]),
    "喝奶茶R": (YELLOW, "round", "smile", "", "smile", ["tea", "blush"]),
}


def svg_of(name):
    fill, shape, eye, brow, mouth_kind, extras = STICKERS[name]
    shift = 14 if shape == "peek" else 0
    parts = [face(fill, shape), eyes(eye, shift), brows(brow) if not shift else "", mouth(mouth_kind) if not shift else ""]
    parts += [EXTRAS[e] for e in extras]
    return '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">' + "".join(parts) + "</svg>"


def main():
    out = os.path.join("assets", "images", "xhs")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name in STICKERS:
            source = os.path.join(scratch, "sticker.svg")
            with open(source, "w", encoding="utf-8") as f:
                f.write(svg_of(name))
            subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", source, "-frames:v", "1",
                            "-pix_fmt", "rgba", os.path.join(out, name + ".png")], check=True)


if __name__ == "__main__":
    main()
