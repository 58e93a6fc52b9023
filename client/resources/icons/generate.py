#!/usr/bin/env python3
"""Writes the client's pictures (SVG) and icons.qrc from the glyphs below.

The pictures are checked in; run this after changing a glyph or a colour, then look at the
gallery (build target ui_gallery) before committing. One palette and one stroke width keep
the set consistent; a button's mouse-over picture is its normal glyph in the accent colour.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

INK = "#4b5563"      # normal glyphs
OVER = "#1d6ff2"     # mouse-over glyphs and the accent
BLUE = "#2f7df6"
CYAN = "#06b6d4"
INDIGO = "#4f46e5"
GREEN = "#16a34a"
AMBER = "#f59e0b"
GREY = "#9ca3af"
RED = "#dc2626"
ORANGE = "#f97316"
WHITE = "#ffffff"
KEY_RED = "#ff0000"    # replaced by a conference member's colour
KEY_GREEN = "#00ff00"  # replaced by an administrator's colour

SW = 1.5  # stroke width of 16-pixel glyphs


def svg(size, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}">{d}{body}</svg>\n')


def stroke(c, w=SW):
    return f'fill="none" stroke="{c}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"'


def path(d, c, w=SW):
    return f'<path d="{d}" {stroke(c, w)}/>'


def fill(d, c):
    return f'<path d="{d}" fill="{c}"/>'


def circle(cx, cy, r, c, w=None):
    if w:
        return f'<circle cx="{cx}" cy="{cy}" r="{r}" {stroke(c, w)}/>'
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{c}"/>'


# ---- 16-pixel glyphs: functions of the main colour (and an accent where they have one) ----

def person(c, x=0.0, y=0.0, s=1.0):
    return (f'<g transform="translate({x} {y}) scale({s})">'
            + circle(8, 5, 2.6, c, SW / s)
            + path("M3.2 13.8c0-2.9 2.1-4.6 4.8-4.6s4.8 1.7 4.8 4.6", c, SW / s) + "</g>")


def person_solid(c, x=0.0, y=0.0, s=1.0):
    return (f'<g transform="translate({x} {y}) scale({s})">' + circle(8, 4.8, 3.0, c)
            + fill("M2.5 14.5c0-3.4 2.4-5.6 5.5-5.6s5.5 2.2 5.5 5.6z", c) + "</g>")


def bubble(c):
    return path("M3 2.75h10a1.75 1.75 0 0 1 1.75 1.75v5.5A1.75 1.75 0 0 1 13 11.75H8l-3.5 2.5v-2.5H3"
                "A1.75 1.75 0 0 1 1.25 10V4.5A1.75 1.75 0 0 1 3 2.75z", c)


def bubble_lines(c, a):
    return bubble(c) + path("M4.5 6h7M4.5 8.75h4.5", a)


def envelope(c, a=None):
    body = path("M2.5 3.75h11a1 1 0 0 1 1 1v6.5a1 1 0 0 1-1 1h-11a1 1 0 0 1-1-1v-6.5a1 1 0 0 1 1-1z", c)
    return body + path("M2 4.5l6 4.25 6-4.25", a or c)


def reply(c):
    return path("M6.25 3.5 2.5 7.25 6.25 11", c, 1.75) + path("M2.75 7.25h6.5a4.25 4.25 0 0 1 4.25 4.25v1.25", c, 1.75)


def forward(c):
    return path("M9.75 3.5l3.75 3.75L9.75 11", c, 1.75) + path("M13.25 7.25h-6.5A4.25 4.25 0 0 0 2.5 11.5v1.25", c, 1.75)


def close(c):
    return path("M4 4l8 8M12 4l-8 8", c, 2)


def cancel(c):
    return circle(8, 8, 6.25, c, SW) + path("M5.75 5.75l4.5 4.5M10.25 5.75l-4.5 4.5", c, 1.75)


def add_person(c, a=None):
    return person(c, -1.5, 0.5, 0.9) + path("M12.75 4.5v5M10.25 7h5", a or c, 1.75)


def remove_person(c, a):
    return person(c, -1.5, 0.5, 0.9) + path("M10.25 7h5", a, 1.75)


def check_person(c, a):
    return person(c, -1.5, 0.5, 0.9) + path("M10 7.25l1.75 1.75 3.25-3.5", a, 1.6)


def block(c):
    return circle(8, 8, 6, c, 1.75) + path("M3.9 12.1 12.1 3.9", c, 1.75)


def find(c):
    return circle(6.75, 6.75, 4.5, c, 1.75) + path("M10.1 10.1 14.25 14.25", c, 2)


def people(c, a=None):
    back = a or c
    return (circle(11, 4.75, 2.1, back, SW) + path("M10.4 9.2c2.6-.5 4.6 1.1 4.6 3.8", back)
            + circle(6, 5.5, 2.5, c, SW) + path("M1.5 14c0-2.8 1.9-4.5 4.5-4.5s4.5 1.7 4.5 4.5", c))


def join(c, a):
    return people(c, c) + circle(12.5, 12.5, 3.25, WHITE) + path("M12.5 10.5v4M10.5 12.5h4", a, 1.5)


def badge(cx, cy, colour, inner=""):
    return circle(cx, cy, 3.6, WHITE) + circle(cx, cy, 2.8, colour) + inner


def present(c):
    return person(c, -1, 0) + badge(12.25, 12.25, GREEN)


def away(c):
    moon = fill("M13.3 10.1a2.1 2.1 0 1 0 .9 2.9 1.7 1.7 0 0 1-.9-2.9z", WHITE)
    return person(c, -1, 0) + badge(12.25, 12.25, AMBER, moon)


def bold(c):
    return path("M4.75 2.75h4.1a2.6 2.6 0 0 1 0 5.2h-4.1zM4.75 7.95h4.9a2.65 2.65 0 0 1 0 5.3h-4.9z", c, 2.1)


def italic(c):
    return path("M7 2.75h5.25M3.75 13.25H9M9.6 2.75 6.4 13.25", c, 1.75)


def underline(c):
    return path("M4.5 2.5v5a3.5 3.5 0 0 0 7 0v-5", c, 1.75) + path("M3.5 14h9", c, 1.75)


def toggle_on(glyph):
    return (f'<rect x="0.75" y="0.75" width="14.5" height="14.5" rx="3" fill="#dbe8fe" stroke="{OVER}" '
            f'stroke-width="1"/>' + glyph("#1447b8"))


def chevron_down(c):
    return fill("M3.5 5.5h9L8 11z", c)


def chevron_right(c):
    return fill("M5.5 3.5v9L11 8z", c)


def folder(c, tab):
    return (fill("M1.5 4a1.25 1.25 0 0 1 1.25-1.25h3.5l1.5 1.75h5.5A1.25 1.25 0 0 1 14.5 5.75v6.5"
                 "a1.25 1.25 0 0 1-1.25 1.25H2.75A1.25 1.25 0 0 1 1.5 12.25z", tab)
            + fill("M1.5 6.25h13v6a1.25 1.25 0 0 1-1.25 1.25H2.75A1.25 1.25 0 0 1 1.5 12.25z", c))


def folder_open(c, tab):
    return (fill("M1.5 4a1.25 1.25 0 0 1 1.25-1.25h3.5l1.5 1.75h4.5A1.25 1.25 0 0 1 13.5 5.75V7H1.5z", tab)
            + fill("M1.5 12.5 3.6 7.4A1.25 1.25 0 0 1 4.75 6.6h9.6a.8.8 0 0 1 .74 1.1l-2.2 5.2"
                   "a1 1 0 0 1-.92.6H2.2a.7.7 0 0 1-.7-1z", c))


def doc(c):
    return path("M4 1.75h5l3.25 3.25v8.25a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V2.75a1 1 0 0 1 1-1z", c) + path("M8.75 2v3.25h3.25", c, 1.2)


def send_file(c, a):
    return doc(c) + path("M7.6 12.25V7.5M5.6 9.4l2-2 2 2", a, 1.6)


def view_log(c, a):
    return doc(c) + path("M5.25 8h4.5M5.25 10.5h4.5", a, 1.4)


def info(c, a):
    return circle(8, 8, 6.25, a) + circle(8, 4.9, 1.05, WHITE) + path("M8 7.4v4.2", WHITE, 1.9)


def pencil(c, a):
    return (path("M10.4 2.6a1.6 1.6 0 0 1 2.3 0l.7.7a1.6 1.6 0 0 1 0 2.3L6 13l-3.25.75L3.5 10.5z", c)
            + path("M9.25 3.75l3 3", a))


def send_group(c, a):
    return folder(GREY, "#6b7280") + path("M8.5 9.75h4.5M11 7.75l2 2-2 2", WHITE, 1.6)


def message_group(c, a):
    return (path("M5.5 2h8a1.5 1.5 0 0 1 1.5 1.5v4A1.5 1.5 0 0 1 13.5 9h-.75v2l-2.5-2", a)
            + path("M2.5 5.75h6.5A1.5 1.5 0 0 1 10.5 7.25v3.5A1.5 1.5 0 0 1 9 12.25H5.5L3 14.25v-2H2.5"
                   "A1.5 1.5 0 0 1 1 10.75v-3.5a1.5 1.5 0 0 1 1.5-1.5z", c))


def group_conference(c, a):
    return (circle(3.6, 5.4, 1.7, a, 1.3) + circle(12.4, 5.4, 1.7, a, 1.3)
            + path("M.9 12.3c0-2 1.1-3.3 2.9-3.3M15.1 12.3c0-2-1.1-3.3-2.9-3.3", a, 1.3)
            + circle(8, 4.8, 2.4, c, SW) + path("M3.8 14c0-2.7 1.8-4.4 4.2-4.4s4.2 1.7 4.2 4.4", c))


def remove_group(c, a):
    return folder(GREY, "#6b7280") + circle(12, 11.5, 3.6, WHITE) + circle(12, 11.5, 2.9, a) + path("M10.5 11.5h3", WHITE, 1.3)


def typing_dots(c, y=8.0):
    return "".join(circle(x, y, 1.35, c) for x in (4.6, 8, 11.4))


def typing_bubble(c, dots):
    return (fill("M3.5 3h9A2.5 2.5 0 0 1 15 5.5v4A2.5 2.5 0 0 1 12.5 12H6.5L3.5 14.5V12A2.5 2.5 0 0 1 1 9.5v-4"
                 "A2.5 2.5 0 0 1 3.5 3z", c) + typing_dots(dots, 7.5))


def small_typing(x, y):
    return (f'<g transform="translate({x} {y}) scale(0.55)">' + typing_bubble(BLUE, WHITE) + "</g>")


def clock(c, cx=8.0, cy=8.0, r=6.0):
    return (circle(cx, cy, r, c) + path(f"M{cx} {cy - r * 0.55}V{cy}l{r * 0.45} {r * 0.3}", WHITE, 1.5))


def speaker(c):
    return fill("M2 6h2.5L8 3v10L4.5 10H2a.5.5 0 0 1-.5-.5v-3A.5.5 0 0 1 2 6z", c)


def checks(c, double):
    if not double:
        return path("M3 8.5l3 3 7-7.25", c, 1.75)
    # The second tick's short stroke would hide behind the first one, so it is left out.
    return path("M1 8.25l3.25 3.5 6.5-7.25", c, 1.7) + path("M7.75 11.75l7-7.25", c, 1.7)


SMALL = {
    # presence
    "status-online": circle(8, 8, 6, GREEN) + circle(8, 8, 6, "#0f7a37", 1) + path("M5.3 8.2l1.8 1.8 3.6-3.8", WHITE, 1.6),
    "status-away": clock(AMBER),
    "status-offline": circle(8, 8, 5.25, GREY, 2),
    "status-blocked": circle(8, 8, 6, RED) + path("M4.9 8h6.2", WHITE, 2),
    # contact rows
    "indicator-unread": (fill("M1.5 3h10a1 1 0 0 1 1 1v6a1 1 0 0 1-1 1h-10a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z", BLUE)
                         + path("M1.25 3.75l5.25 3.75 5.25-3.75", WHITE, 1.2)),
    "indicator-pending": clock(AMBER, 6.5, 6.5, 5.25),
    "indicator-attention": circle(7, 7, 6, ORANGE) + path("M7 3.6v4", WHITE, 1.9) + circle(7, 10.2, 1.1, WHITE),
    "indicator-typing": typing_bubble(BLUE, WHITE),
    "group-expanded": chevron_down(INK),
    "group-collapsed": chevron_right(INK),
    # format toggles
    "bold-off": bold(INK), "bold-on": toggle_on(bold), "bold-over": bold(OVER),
    "italic-off": italic(INK), "italic-on": toggle_on(italic), "italic-over": italic(OVER),
    "underline-off": underline(INK), "underline-on": toggle_on(underline), "underline-over": underline(OVER),
    # conference people list
    "member": person_solid(KEY_RED),
    "member-typing": person_solid(GREY) + small_typing(6.6, 0),
    "administrator": person_solid(KEY_GREEN, -1.5, 0.5, 0.95)
    + fill("M12.5 1.2l1.05 2.15 2.35.34-1.7 1.66.4 2.35-2.1-1.1-2.1 1.1.4-2.35-1.7-1.66 2.35-.34z", AMBER),
    "administrator-typing": person_solid(KEY_GREEN, -1.5, 0.5, 0.95) + small_typing(6.6, 0),
    "member-invited": person(GREY) + badge(12.4, 4.2, AMBER, path("M11 3.5l1.4 1 1.4-1", WHITE, 0.9)),
    # message log
    "log-read": checks("#6b7280", True),
    "log-undelivered": clock(AMBER, 8, 8, 5.75),
    "log-delivered": checks(BLUE, False),
    "log-new": envelope(GREEN) + circle(13, 3.5, 2.5, WHITE) + circle(13, 3.5, 1.9, ORANGE),
    # sounds page
    "sound-on": speaker(INK) + path("M10.5 5.5a3.5 3.5 0 0 1 0 5M12.5 3.5a6.3 6.3 0 0 1 0 9", GREEN, 1.4),
    "sound-off": speaker(GREY) + path("M10.5 6l4 4M14.5 6l-4 4", RED, 1.5),
    # editor tree
    "folder-closed": folder("#f2b94b", "#d99a1e"),
    "folder-open": folder_open("#f7c766", "#d99a1e"),
    "person": person_solid(BLUE),
    # context menus
    "menu-send-message": bubble_lines(INK, BLUE),
    "menu-send-file": send_file(INK, BLUE),
    "menu-send-email": envelope(INK, BLUE),
    "menu-view-log": view_log(INK, BLUE),
    "menu-view-info": info(INK, BLUE),
    "menu-update-nickname": pencil(INK, BLUE),
    "menu-block": block(RED),
    "menu-unblock": check_person(INK, GREEN),
    "menu-remove-user": remove_person(INK, RED),
    "menu-conference": people(INK, BLUE),
    "menu-send-group": send_group(INK, BLUE),
    "menu-message-group": message_group(INK, BLUE),
    "menu-group-conference": group_conference(INK, BLUE),
    "menu-remove-group": remove_group(INK, RED),
    "join-conference": join(INK, GREEN),
}

# Icon buttons: the glyph in the normal colour, and in the accent colour for the mouse-over picture.
BUTTONS = {
    "conference": people, "find": find, "add": add_person, "reply": reply, "close": close,
    "block": block, "forward": forward, "cancel": cancel, "away-present": present, "away-away": away,
}

# ---- the program's own pictures ----

APP_DEFS = (f'<linearGradient id="bg" x1="0" y1="0" x2="1" y2="1">'
            f'<stop offset="0" stop-color="{INDIGO}"/><stop offset="1" stop-color="{CYAN}"/></linearGradient>')

# A speech bubble whose tail makes it a Q.
Q_BUBBLE = ("M32 11C20.4 11 11 19.5 11 30s9.4 19 21 19c2.9 0 5.7-.5 8.2-1.5l9.3 5.6c1.2.7 2.6-.5 2.1-1.8"
            "l-3.2-8.6C51.3 39.3 53 34.9 53 30c0-10.5-9.4-19-21-19z")


def app_icon():
    dots = "".join(circle(x, 30, 3.6, INDIGO) for x in (22.5, 32, 41.5))
    return svg(64, f'<rect x="3" y="3" width="58" height="58" rx="14" fill="url(#bg)"/>'
                   f'<path d="{Q_BUBBLE}" fill="{WHITE}"/>' + dots, APP_DEFS)


def tray(colour, top, dots, badge_svg=""):
    defs = (f'<linearGradient id="t" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{colour}"/></linearGradient>')
    # The bubble fills the 32-pixel square; a light outline keeps it apart from dark panels.
    body = (f'<g transform="scale(0.72) translate(-10 -10)"><path d="{Q_BUBBLE}" fill="url(#t)" '
            f'stroke="#ffffff" stroke-opacity="0.9" stroke-width="2.5"/></g>')
    return svg(32, body + dots + badge_svg, defs)


def tray_dots(c):
    return "".join(circle(x, 14.4, 2.4, c) for x in (9, 15.8, 22.6))


def tray_badge(colour, inner=""):
    return circle(25.5, 25.5, 6.5, WHITE) + circle(25.5, 25.5, 5.2, colour) + inner


def tray_attention(glyph):
    return tray(ORANGE, "#fb923c", glyph)


TRAY = {
    "tray-online": tray(BLUE, "#60a5fa", tray_dots(WHITE), tray_badge(GREEN)),
    "tray-offline": tray("#8b95a3", "#b8c0cb", tray_dots(WHITE)),
    "tray-away": tray(BLUE, "#60a5fa", tray_dots(WHITE),
                      tray_badge(AMBER, path("M25.5 22.1v3.4l2.6 1.6", WHITE, 1.8))),
    "tray-message": tray_attention(
        path("M8.5 9.5h14.6a1 1 0 0 1 1 1v8a1 1 0 0 1-1 1H8.5a1 1 0 0 1-1-1v-8a1 1 0 0 1 1-1z", WHITE, 2)
        + path("M8 10.4l7.8 5.2 7.8-5.2", WHITE, 2)),
    "tray-invitation": tray_attention(
        circle(11.8, 10.8, 2.7, WHITE) + circle(19.8, 10.8, 2.7, WHITE)
        + fill("M6.6 20c0-3.3 2.3-5.2 5.2-5.2s5.2 1.9 5.2 5.2zM14.6 20c0-3.3 2.3-5.2 5.2-5.2s5.2 1.9 5.2 5.2z", WHITE)),
    "tray-file": tray_attention(path("M15.8 7.5v9.5M11.3 12.6l4.5 4.5 4.5-4.5M9.5 20.5h12.6", WHITE, 2.3)),
}


def zirv(state):
    # The conference window's send button, 32 x 32: a round button with a paper plane.
    light, dark = {"n": ("#60a5fa", BLUE), "o": ("#7dd3fc", "#0ea5e9"), "d": ("#2563eb", "#1e3a8a")}[state]
    defs = (f'<linearGradient id="z" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{light}"/>'
            f'<stop offset="1" stop-color="{dark}"/></linearGradient>')
    shift = 1 if state == "d" else 0
    ring = (f'<circle cx="16" cy="16" r="15" fill="none" stroke="{OVER}" stroke-width="1.5" stroke-opacity="0.6"/>'
            if state == "o" else "")
    plane = (f'<g transform="translate({shift} {shift})">'
             f'<path d="M8.5 15.2 22.8 9.3c.8-.3 1.5.4 1.2 1.2l-5.9 14.3c-.3.8-1.5.8-1.8 0l-2.1-5.1-5.1-2.1'
             f'c-.8-.3-.8-1.5 0-1.8z" fill="{WHITE}"/><path d="M14.3 17.7l4.2-4.2" {stroke(dark, 1.5)}/></g>')
    return svg(32, ring + f'<circle cx="16" cy="16" r="{13.5 if state != "o" else 13}" fill="url(#z)"/>' + plane, defs)


def main():
    files = {}
    for name, body in SMALL.items():
        files[name] = svg(16, body)
    for name, glyph in BUTTONS.items():
        files[name] = svg(16, glyph(INK))
        files[name + "-over"] = svg(16, glyph(OVER))
    files.update(TRAY)
    files["quorvantis"] = app_icon()
    for state in "ndo":
        files[state + "zirv"] = zirv(state)
    for name, text in files.items():
        with open(os.path.join(HERE, name + ".svg"), "w") as out:
            out.write(text)
    entries = "\n".join(f"        <file>icons/{n}.svg</file>" for n in sorted(files))
    with open(os.path.join(HERE, "..", "icons.qrc"), "w") as out:
        out.write(f'<!DOCTYPE RCC>\n<RCC version="1.0">\n    <qresource prefix="/">\n{entries}\n'
                  f"    </qresource>\n</RCC>\n")
    print(f"{len(files)} pictures written")


if __name__ == "__main__":
    main()
