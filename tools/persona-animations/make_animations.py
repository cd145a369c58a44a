#!/usr/bin/env python3
"""Writes the application's own looping persona animations (Lottie JSON) into assets/.

Each avatar is a small figure in its own colours that bobs, breathes and blinks in a two-second
loop; the first and last key frames are equal so the loop has no seam. Run it from the checkout's
root after changing a colour or a shape; the JSON files are committed.
"""
import colorsys
import hashlib
import json
import os

FPS = 30
FRAMES = 60
SIZE = 300

AVATARS = [
    "ai_virtual_exclusive_engineer", "ai_virtual_exclusive_chemist", "ai_virtual_exclusive_php",
    "ai_virtual_exclusive_nurse", "ai_virtual_technology", "ai_virtual_exclusive_podcast_man",
    "ai_virtual_journalism", "ai_virtual_entertainment_reporter", "ai_virtual_exclusive_women_yoga",
    "ai_virtual_exclusive_women_motobike", "ai_virtual_exclusive_skater_boy", "ai_virtual_exclusive_man_with_dog",
    "ai_virtual_exclusive_women4", "ai_virtual_finance", "ai_virtual_culture_and_arts",
    "ai_virtual_exclusive_women3", "ai_virtual_history", "ai_virtual_exclusive_question_man",
    "ai_virtual_exclusive_oldman", "ai_virtual_farmer", "ai_virtual_society", "ai_virtual_exclusive_new_dad",
    "ai_virtual_exclusive_women", "ai_virtual_exclusive_women1", "ai_virtual_exclusive_women2",
    "ai_virtual_exclusive_black_girl", "ai_virtual_emotion", "ai_virtual_mysterious",
]


def rgb(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return [round(r, 3), round(g, 3), round(b, 3), 1]


def static(value):
    return {"a": 0, "k": value}


def moving(values, times):
    """Key frames in the older form (each with its end value), eased in and out."""
    keys = []
    for i in range(len(values) - 1):
        keys.append({"t": times[i], "s": values[i], "e": values[i + 1],
                     "i": {"x": [0.42], "y": [1]}, "o": {"x": [0.58], "y": [0]}})
    keys.append({"t": times[-1]})
    return {"a": 1, "k": keys}


def loop(low, high):
    return moving([low, high, low], [0, FRAMES // 2, FRAMES])


def transform(position=None, scale=None, rotation=None, opacity=None):
    return {"o": opacity or static(100), "r": rotation or static(0), "p": position or static([0, 0, 0]),
            "a": static([0, 0, 0]), "s": scale or static([100, 100, 100])}


def group_transform():
    return {"ty": "tr", "p": static([0, 0]), "a": static([0, 0]), "s": static([100, 100]),
            "r": static(0), "o": static(100)}


def shape(kind, size, colour, corner=0, offset=(0, 0)):
    if kind == "el":
        geometry = {"ty": "el", "p": static(list(offset)), "s": static(list(size))}
    else:
        geometry = {"ty": "rc", "p": static(list(offset)), "s": static(list(size)), "r": static(corner)}
    return {"ty": "gr", "it": [geometry, {"ty": "fl", "c": static(colour), "o": static(100)}, group_transform()]}


def layer(index, name, shapes, ks):
    return {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1, "ks": ks, "ao": 0, "shapes": shapes,
            "ip": 0, "op": FRAMES, "st": 0, "bm": 0}


def document(name, layers):
    # Lottie draws the first layer on top.
    return {"v": "5.5.2", "fr": FPS, "ip": 0, "op": FRAMES, "w": SIZE, "h": SIZE, "nm": name, "ddd": 0,
            "assets": [], "layers": layers}


def avatar(name):
    seed = int(hashlib.sha1(name.encode()).hexdigest()[:8], 16)
    hue = (seed % 360) / 360.0
    skin = rgb(0.07 + (seed >> 9) % 5 * 0.005, 0.25 + (seed >> 12) % 4 * 0.08, 0.95 - (seed >> 15) % 4 * 0.12)
    hair = rgb(hue + 0.5, 0.5, 0.25 + (seed >> 18) % 3 * 0.15)
    body = rgb(hue, 0.55, 0.85)
    ground = rgb(hue, 0.15, 1.0)
    badge = rgb(hue + 0.33, 0.65, 0.95)
    eyes = [0.15, 0.15, 0.2, 1]
    bob = loop([150, 150, 0], [150, 142, 0])
    return document(name, [
        layer(1, "badge", [shape("el", [34, 34], badge)],
              transform(position=static([218, 92, 0]), scale=loop([90, 90, 100], [110, 110, 100]))),
        layer(2, "eyes", [shape("el", [10, 12], eyes, offset=(-16, -62)), shape("el", [10, 12], eyes, offset=(16, -62))],
              transform(position=bob, scale=moving([[100, 100, 100], [100, 100, 100], [100, 10, 100], [100, 100, 100]],
                                                   [0, 40, 44, FRAMES]))),
        layer(3, "head", [shape("el", [86, 30], hair, offset=(0, -92)), shape("el", [82, 86], skin, offset=(0, -64))],
              transform(position=bob)),
        layer(4, "body", [shape("rc", [120, 110], body, corner=48, offset=(0, 40))],
              transform(position=static([150, 150, 0]), scale=loop([100, 100, 100], [103, 97, 100]))),
        layer(5, "ground", [shape("el", [230, 230], ground)], transform(position=static([150, 150, 0]))),
    ])


def profile():
    blue = rgb(0.6, 0.6, 0.95)
    return document("ai_virtual_profile", [
        layer(1, "plus", [shape("rc", [44, 12], [1, 1, 1, 1], corner=6), shape("rc", [12, 44], [1, 1, 1, 1], corner=6)],
              transform(position=static([205, 205, 0]), rotation=moving([0, 90], [0, FRAMES]))),
        layer(2, "plus ground", [shape("el", [70, 70], rgb(0.36, 0.6, 0.8))],
              transform(position=static([205, 205, 0]), scale=loop([95, 95, 100], [108, 108, 100]))),
        layer(3, "head", [shape("el", [80, 80], blue, offset=(0, -40))],
              transform(position=loop([150, 140, 0], [150, 132, 0]))),
        layer(4, "body", [shape("rc", [130, 100], blue, corner=50, offset=(0, 50))],
              transform(position=static([150, 140, 0]))),
        layer(5, "ground", [shape("el", [240, 240], rgb(0.6, 0.12, 1.0))], transform(position=static([150, 150, 0]))),
    ])


def waiting():
    dots = []
    for i, colour in enumerate([rgb(0.72, 0.55, 0.95), rgb(0.6, 0.55, 0.95), rgb(0.5, 0.55, 0.9)]):
        start = i * 10
        dots.append(layer(i + 1, "dot %d" % i, [shape("el", [36, 36], colour)],
                          transform(position=moving([[95 + i * 55, 150, 0], [95 + i * 55, 150, 0],
                                                     [95 + i * 55, 120, 0], [95 + i * 55, 150, 0],
                                                     [95 + i * 55, 150, 0]], [0, start, start + 12, start + 24, FRAMES]))))
    ring = layer(4, "ring", [shape("rc", [16, 60], rgb(0.7, 0.4, 1.0), corner=8, offset=(0, -95))],
                 transform(position=static([150, 150, 0]), rotation=moving([0, 360], [0, FRAMES])))
    ground = layer(5, "ground", [shape("el", [240, 240], rgb(0.7, 0.1, 1.0))], transform(position=static([150, 150, 0])))
    return document("ai_creation_waiting", dots + [ring, ground])


def default():
    return document("default_animation", [
        layer(1, "core", [shape("el", [90, 90], rgb(0.58, 0.5, 0.95))],
              transform(position=static([150, 150, 0]), scale=loop([90, 90, 100], [110, 110, 100]))),
        layer(2, "halo", [shape("el", [180, 180], rgb(0.58, 0.18, 1.0))],
              transform(position=static([150, 150, 0]), scale=loop([100, 100, 100], [88, 88, 100]))),
    ])


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        json.dump(doc, out, separators=(",", ":"))
        out.write("\n")


def main():
    for name in AVATARS:
        write("assets/images/lottie/%s.json" % name, avatar(name))
    write("assets/images/lottie/ai_virtual_profile.json", profile())
    write("assets/images/lottie/ai_creation_waiting.json", waiting())
    write("assets/animations/default_animation.json", default())


if __name__ == "__main__":
    main()
