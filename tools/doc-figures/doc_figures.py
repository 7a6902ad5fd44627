#!/usr/bin/env python3
"""Measures Kestrel through the command-line host and draws the README's figures.

Every curve comes from audio rendered by the plug-in bundle itself: the script
writes test tones as WAV files, runs them through `kestrel-render`, reads the
renders back and plots what it measured, as SVG, turned into PNG by
rsvg-convert. Nothing here models the compressor.

    tools/doc-figures/doc_figures.py --render build/tools/kestrel-render/kestrel-render \
        --plugin build/Kestrel_artefacts/Release/VST3/Kestrel.vst3 --out docs

The colouring stage is switched off for the measurements (both transformers,
the limiter) and the output gain is +3 dB, which makes up the 3 dB the
compressor takes off its feed, so an untouched signal comes out at the level
it went in.
"""

import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile

RATE = 48000
TONE_HZ = 1000.0            # 48 samples a period at 48 kHz
PERIOD = int(RATE / TONE_HZ)

CLEAN = ["TRAFO1=off", "TRAFO2=off", "SafeLimiterMode=Off", "outputGain=3",
         "EvenSaturation=0", "OddSaturation=0", "Mix=100", "MOD=Classic"]


# --- WAV files (32-bit float, mono) ------------------------------------------

def write_wav(path, samples):
    data = struct.pack("<%df" % len(samples), *samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE",
                         b"fmt ", 16, 3, 1, RATE, RATE * 4, 4, 32, b"data", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def read_wav(path):
    """The first channel of a 16/24/32-bit PCM or 32-bit float WAV file."""
    with open(path, "rb") as f:
        blob = f.read()
    pos, fmt, channels, bits, data = 12, None, 1, 32, None
    while pos + 8 <= len(blob):
        tag, size = struct.unpack_from("<4sI", blob, pos)
        body = blob[pos + 8: pos + 8 + size]
        if tag == b"fmt ":
            fmt, channels, _, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if fmt == 0xFFFE:  # extensible: the real format sits in the sub-format
                fmt = struct.unpack_from("<H", body, 24)[0]
        elif tag == b"data":
            data = body
        pos += 8 + size + (size & 1)
    if data is None or fmt is None:
        sys.exit("doc_figures: no audio in " + path)
    step = bits // 8 * channels
    frames = len(data) // step
    if fmt == 3 and bits == 32:
        return list(struct.unpack_from("<%df" % (frames * channels), data))[::channels]
    if fmt == 1 and bits == 16:
        return [v / 32768.0 for v in struct.unpack_from("<%dh" % (frames * channels), data)[::channels]]
    if fmt == 1 and bits == 24:
        out = []
        for i in range(frames):
            b = data[i * step: i * step + 3]
            out.append(int.from_bytes(b, "little", signed=True) / 8388608.0)
        return out
    if fmt == 1 and bits == 32:
        return [v / 2147483648.0 for v in struct.unpack_from("<%di" % (frames * channels), data)[::channels]]
    sys.exit("doc_figures: unsupported WAV format in " + path)


# --- measuring through the plug-in -------------------------------------------

def tone(levels_db, seconds_each):
    """A 1 kHz sine whose peak level steps through levels_db; each step starts
    on a zero crossing, so a step is a level change and nothing else."""
    n_each = int(round(seconds_each * RATE / PERIOD)) * PERIOD
    out = []
    for db in levels_db:
        a = 10.0 ** (db / 20.0)
        out.extend(a * math.sin(2.0 * math.pi * TONE_HZ * i / RATE) for i in range(n_each))
    return out, n_each


def render(args, work, name, samples, settings):
    src = os.path.join(work, name + "-in.wav")
    dst = os.path.join(work, name + "-out.wav")
    write_wav(src, samples)
    cmd = [args.render, "--plugin", args.plugin, "--in", src, "--out", dst] + settings
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit("doc_figures: %s failed: %s" % (" ".join(cmd), done.stderr.strip()))
    return read_wav(dst)


def peak_db(samples):
    p = max((abs(s) for s in samples), default=0.0)
    return 20.0 * math.log10(p) if p > 0 else -120.0


def rms(samples):
    return math.sqrt(sum(s * s for s in samples) / max(len(samples), 1))


def static_curves(args, work):
    levels = list(range(-30, 1, 1))
    signal, n_each = tone(levels, 0.4)
    curves = []
    for knee in ("Hard", "Soft"):
        for ratio in ("2:1", "4:1", "8:1", "20:1"):
            out = render(args, work, "static-%s-%s" % (knee, ratio.replace(":", "-")), signal,
                         CLEAN + ["threshold=-20", "ratio=" + ratio, "kneeType=" + knee,
                                  "Attack=5", "Release=50"])
            points = []
            for i, db in enumerate(levels):
                # the last 100 ms of each step, long after attack and release
                end = (i + 1) * n_each
                points.append((db, peak_db(out[end - RATE // 10: end])))
            curves.append((knee, ratio, points))
    return curves


def time_responses(args, work):
    quiet, loud = -40.0, -10.0
    parts = [(quiet, 0.2), (loud, 0.5), (quiet, 0.8)]
    signal = []
    for db, seconds in parts:
        s, _ = tone([db], seconds)
        signal.extend(s)
    settings = [("Attack 1 ms, Release 50 ms", ["Attack=1", "Release=50"]),
                ("Attack 10 ms, Release 100 ms", ["Attack=10", "Release=100"]),
                ("Attack 30 ms, Release 500 ms", ["Attack=30", "Release=500"])]
    traces = []
    for label, extra in settings:
        out = render(args, work, "time-" + extra[0].split("=")[1], signal,
                     CLEAN + ["threshold=-30", "ratio=4:1", "kneeType=Hard"] + extra)
        trace = []
        # gain per period of the tone: output RMS over input RMS, in dB
        for start in range(0, len(signal) - PERIOD + 1, PERIOD):
            i_rms = rms(signal[start: start + PERIOD])
            o_rms = rms(out[start: start + PERIOD])
            if i_rms > 0 and o_rms > 0:
                trace.append(((start + PERIOD / 2) / RATE * 1000.0, 20.0 * math.log10(o_rms / i_rms)))
        traces.append((label, trace))
    return traces, parts


# --- drawing -------------------------------------------------------------------

COLOURS = ["#21833C", "#D368AC", "#2B6CB0", "#B7791F"]
FONT = "font-family='DejaVu Sans, sans-serif'"


class Plot:
    def __init__(self, width, height, x_range, y_range, left=70, right=20, top=40, bottom=55):
        self.w, self.h = width, height
        self.x0, self.x1 = x_range
        self.y0, self.y1 = y_range
        self.l, self.r, self.t, self.b = left, width - right, top, height - bottom
        self.items = []

    def x(self, v):
        return self.l + (v - self.x0) / (self.x1 - self.x0) * (self.r - self.l)

    def y(self, v):
        return self.b - (v - self.y0) / (self.y1 - self.y0) * (self.b - self.t)

    def add(self, text):
        self.items.append(text)

    def frame(self, title, x_label, y_label, x_ticks, y_ticks):
        self.add("<rect width='%d' height='%d' fill='#F2F0E9'/>" % (self.w, self.h))
        for v in x_ticks:
            self.add("<line x1='%.1f' y1='%d' x2='%.1f' y2='%d' stroke='#D9D5C7'/>" % (self.x(v), self.t, self.x(v), self.b))
            self.add("<text x='%.1f' y='%d' %s font-size='12' fill='#1C1C1C' text-anchor='middle'>%g</text>"
                     % (self.x(v), self.b + 18, FONT, v))
        for v in y_ticks:
            self.add("<line x1='%d' y1='%.1f' x2='%d' y2='%.1f' stroke='#D9D5C7'/>" % (self.l, self.y(v), self.r, self.y(v)))
            self.add("<text x='%d' y='%.1f' %s font-size='12' fill='#1C1C1C' text-anchor='end'>%g</text>"
                     % (self.l - 8, self.y(v) + 4, FONT, v))
        self.add("<rect x='%d' y='%d' width='%d' height='%d' fill='none' stroke='#1C1C1C'/>"
                 % (self.l, self.t, self.r - self.l, self.b - self.t))
        self.add("<text x='%d' y='24' %s font-size='15' font-weight='bold' fill='#1C1C1C'>%s</text>" % (self.l, FONT, title))
        self.add("<text x='%.1f' y='%d' %s font-size='13' fill='#1C1C1C' text-anchor='middle'>%s</text>"
                 % ((self.l + self.r) / 2, self.h - 14, FONT, x_label))
        self.add("<text transform='translate(18 %.1f) rotate(-90)' %s font-size='13' fill='#1C1C1C' text-anchor='middle'>%s</text>"
                 % ((self.t + self.b) / 2, FONT, y_label))

    def line(self, points, colour, dashed=False, width=2.0):
        path = " ".join("%.1f,%.1f" % (self.x(a), self.y(b)) for a, b in points)
        dash = " stroke-dasharray='6 4'" if dashed else ""
        self.add("<polyline points='%s' fill='none' stroke='%s' stroke-width='%.1f'%s/>" % (path, colour, width, dash))

    def legend(self, entries, x, y):
        for i, (label, colour, dashed) in enumerate(entries):
            yy = y + i * 18
            dash = " stroke-dasharray='6 4'" if dashed else ""
            self.add("<line x1='%d' y1='%d' x2='%d' y2='%d' stroke='%s' stroke-width='2'%s/>" % (x, yy, x + 26, yy, colour, dash))
            self.add("<text x='%d' y='%d' %s font-size='12' fill='#1C1C1C'>%s</text>" % (x + 32, yy + 4, FONT, label))

    def svg(self):
        return ("<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d' viewBox='0 0 %d %d'>\n%s\n</svg>\n"
                % (self.w, self.h, self.w, self.h, "\n".join(self.items)))


def draw_static(curves):
    p = Plot(640, 480, (-30, 0), (-30, 0))
    p.frame("Static curve, 1 kHz sine, threshold -20 dB (measured)", "input peak (dBFS)",
            "output peak (dBFS)", range(-30, 1, 5), range(-30, 1, 5))
    p.line([(-30, -30), (0, 0)], "#9A968A", dashed=True, width=1.0)
    entries = []
    for knee, ratio, points in curves:
        colour = COLOURS[("2:1", "4:1", "8:1", "20:1").index(ratio)]
        dashed = knee == "Soft"
        p.line(points, colour, dashed)
        entries.append(("%s, %s knee" % (ratio, knee.lower()), colour, dashed))
    p.legend(entries, p.l + 16, p.t + 18)
    return p.svg()


def draw_time(traces, parts):
    total_ms = sum(s for _, s in parts) * 1000.0
    p = Plot(760, 400, (0, total_ms), (-18, 2))
    p.frame("Attack and release (measured): 30 dB up and back, 4:1, threshold -30 dB",
            "time (ms)", "gain (dB)", range(0, int(total_ms) + 1, 100), range(-18, 3, 3))
    start = 0.0
    for db, seconds in parts[:-1]:
        start += seconds * 1000.0
        p.add("<line x1='%.1f' y1='%d' x2='%.1f' y2='%d' stroke='#9A968A' stroke-dasharray='3 3'/>"
              % (p.x(start), p.t, p.x(start), p.b))
    entries = []
    for i, (label, trace) in enumerate(traces):
        p.line(trace, COLOURS[i])
        entries.append((label, COLOURS[i], False))
    p.legend(entries, int(p.x(total_ms * 0.62)), int(p.y(-13.5)))
    return p.svg()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--render", required=True, help="the kestrel-render binary")
    parser.add_argument("--plugin", required=True, help="the Kestrel.vst3 bundle")
    parser.add_argument("--out", required=True, help="folder for the SVG and PNG files")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    with tempfile.TemporaryDirectory() as work:
        figures = {"static-curve": draw_static(static_curves(args, work))}
        traces, parts = time_responses(args, work)
        figures["attack-release"] = draw_time(traces, parts)

    for name, svg in figures.items():
        svg_path = os.path.join(args.out, name + ".svg")
        with open(svg_path, "w") as f:
            f.write(svg)
        subprocess.run(["rsvg-convert", "-o", os.path.join(args.out, name + ".png"), svg_path], check=True)
        print("wrote", svg_path, "and", name + ".png")


if __name__ == "__main__":
    main()
