#!/usr/bin/env python3
"""Writes the client's short event sounds (16-bit mono PCM wave files).

Each sound is a few soft bell-like notes: a sine with two quiet overtones and a fast attack
with an exponential decay. Run it from this folder to rebuild the files.
"""
import math
import struct
import wave

RATE = 22050


def note(freq, length, volume=0.45):
    samples = []
    count = int(RATE * length)
    attack = int(RATE * 0.006)
    for i in range(count):
        t = i / RATE
        env = min(1.0, i / attack) * math.exp(-5.5 * t / length)
        v = (math.sin(2 * math.pi * freq * t)
             + 0.30 * math.sin(2 * math.pi * 2 * freq * t)
             + 0.12 * math.sin(2 * math.pi * 3 * freq * t)) / 1.42
        samples.append(volume * env * v)
    return samples


def sequence(notes, gap=0.0):
    out = []
    for freq, length in notes:
        out += note(freq, length)
        out += [0.0] * int(RATE * gap)
    return out


def write(name, samples):
    with wave.open(name, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32767))
                               for s in samples))


C5, D5, E5, G5, A5, C6, D6, E6 = 523.25, 587.33, 659.25, 783.99, 880.0, 1046.5, 1174.66, 1318.5

write("message.wav", sequence([(E5, 0.12), (A5, 0.28)]))
write("login.wav", sequence([(C5, 0.09), (E5, 0.09), (G5, 0.25)]))
write("logoff.wav", sequence([(G5, 0.09), (E5, 0.09), (C5, 0.25)]))
write("conf.wav", sequence([(A5, 0.14), (A5, 0.14), (E6, 0.30)], gap=0.03))
write("confmsg.wav", sequence([(D6, 0.10)]))
write("file.wav", sequence([(G5, 0.12), (D6, 0.12), (G5, 0.22)]))
