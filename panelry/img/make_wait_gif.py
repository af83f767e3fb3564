#!/usr/bin/python3
"""Draws the busy animation of the frames' wait state into wait.gif.

A ring of twelve dots in which one bright dot runs round with a fading
tail; 210 x 210 pixels, transparent background, looping forever.
Needs Pillow (Debian: python3-pil). Run it from anywhere:

    /usr/bin/python3 panelry/img/make_wait_gif.py
"""

import math
import os

from PIL import Image, ImageDraw

SIZE = 210
DOTS = 12
RING_RADIUS = 78
DOT_RADIUS = 16
FRAME_MS = 80
COLOUR = (200, 30, 45)
OVERSAMPLE = 4


def dot_colour(distance):
    """Colour of a dot that lies `distance` steps behind the head: the tail
    fades towards white."""
    strength = max(0.15, 1.0 - distance * 0.1)
    return tuple(round(c * strength + 255 * (1 - strength)) for c in COLOUR) + (255,)


def draw_frame(head):
    big = SIZE * OVERSAMPLE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    centre = big / 2
    for dot in range(DOTS):
        angle = 2 * math.pi * dot / DOTS - math.pi / 2
        x = centre + RING_RADIUS * OVERSAMPLE * math.cos(angle)
        y = centre + RING_RADIUS * OVERSAMPLE * math.sin(angle)
        radius = DOT_RADIUS * OVERSAMPLE
        fill = dot_colour((head - dot) % DOTS)
        draw.ellipse((x - radius, y - radius, x + radius, y + radius), fill=fill)
    return image.resize((SIZE, SIZE), Image.LANCZOS)


def to_palette(frame):
    """GIF has one fully transparent colour (index 0): pixels below half alpha
    get it, the others keep their colour blended on white."""
    white = Image.new("RGBA", frame.size, (255, 255, 255, 255))
    opaque = Image.alpha_composite(white, frame).convert("RGB")
    paletted = opaque.quantize(colors=255, method=Image.Quantize.MEDIANCUT)
    palette = paletted.getpalette()[: 255 * 3]
    shifted = Image.new("P", frame.size, 0)
    shifted.putpalette([0, 0, 0] + palette)
    mask = frame.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    shifted.paste(paletted.point(lambda index: index + 1), mask=mask)
    return shifted


def main():
    frames = [to_palette(draw_frame(head)) for head in range(DOTS)]
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wait.gif")
    frames[0].save(target, save_all=True, append_images=frames[1:], duration=FRAME_MS,
                   loop=0, transparency=0, disposal=2, optimize=False)


if __name__ == "__main__":
    main()
