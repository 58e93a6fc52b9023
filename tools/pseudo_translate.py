#!/usr/bin/env python3
"""Makes the pseudo-translation from the English source catalogue.

Every text becomes "[Ŝéñð Ṁéššåĝé~~~]": its letters accented, bracketed and padded to about
130 % of its length. Windows shown under it give away the texts that do not go through the
translator (no brackets), and the labels and buttons too narrow for a longer language
(clipped text). Placeholders (%1, %n), mnemonics (&), markup and file-dialog patterns stay as
they are, so that the translated texts still work.

usage: pseudo_translate.py SOURCE.ts OUTPUT.ts
"""

import math
import re
import sys
import xml.etree.ElementTree as ET

ACCENTED = dict(zip(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "åƀçðéƒĝĥîĵķļɱñöþǫŕšţûṽŵẋýžÅƁÇÐÉƑĜĤÎĴĶĻṀÑÖÞǪŔŠŢÛṼŴẊÝŽ"))

# Kept as they are: placeholders, HTML tags and entities.
KEEP = re.compile(r"%L?\d+|%n|<[^>]*>|&[a-zA-Z]+;|&#\d+;")
# A file-dialog filter ends with its patterns in brackets; the dialog reads them from there.
FILTER = re.compile(r"^(.*?)(\s*\([^()]*[*?][^()]*\))$", re.S)


def accent(text):
    out = []
    pos = 0
    for m in KEEP.finditer(text):
        out.append("".join(ACCENTED.get(c, c) for c in text[pos:m.start()]))
        out.append(m.group(0))
        pos = m.end()
    out.append("".join(ACCENTED.get(c, c) for c in text[pos:]))
    return "".join(out)


def bracket(text):
    if not text.strip():
        return text
    pad = max(0, math.ceil(len(text) * 0.3) - 2)
    return "[" + accent(text) + "~" * pad + "]"


def pseudo(text):
    m = FILTER.match(text)
    if m and m.group(1).strip():
        return bracket(m.group(1)) + m.group(2)
    return bracket(text)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__.strip())
    tree = ET.parse(argv[1])
    root = tree.getroot()
    root.set("language", "en")
    root.set("sourcelanguage", "en")
    for message in root.iter("message"):
        source = message.findtext("source") or ""
        translation = message.find("translation")
        if translation is None:
            translation = ET.SubElement(message, "translation")
        translation.attrib.pop("type", None)
        for child in list(translation):
            translation.remove(child)
        if message.get("numerus") == "yes":
            translation.text = None
            for _ in range(2):
                ET.SubElement(translation, "numerusform").text = pseudo(source)
        else:
            translation.text = pseudo(source)
    tree.write(argv[2], encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main(sys.argv)
