# Small helpers shared by the effect scripts (no imports beyond DmxApi's folder).


def hue_to_rgb(hue):
    """A fully saturated colour for a hue in turns (0..1), as 0..255 levels."""
    hue = hue % 1.0
    sector = int(hue * 6.0)
    rise = hue * 6.0 - sector
    up = int(round(255 * rise))
    down = 255 - up
    return [(255, up, 0), (down, 255, 0), (0, 255, up),
            (0, down, 255), (up, 0, 255), (255, 0, down)][sector % 6]
