#!/usr/bin/env python3
"""Writes examples/example.smd: a small 13C-like FID in Sorvel's SMD text format.

Four decaying lines with a little noise, 4096 complex points at a 50 us dwell time
(20 kHz spectral width) and 75.46 MHz. The noise is seeded, so the file is reproducible.
Usage: scripts/make_example.py [output path]
"""
import math
import random
import sys

POINTS = 4096
DW_US = 50.0
SF1_MHZ = 75.46
# (offset from the carrier in Hz, amplitude, T2 in s)
LINES = [(-3800.0, 900.0, 0.030), (-1250.0, 1500.0, 0.025), (700.0, 650.0, 0.040), (2900.0, 1100.0, 0.020)]
NOISE = 6.0


def e23(x):
    """A real in exactly 23 characters: sign or blank, d.dddddddddddddd, E, sign, 4 digits."""
    mant, exp = f"{abs(x):.14E}".split("E")
    s = f"{'-' if x < 0 else ' '}{mant}E{'-' if int(exp) < 0 else '+'}{abs(int(exp)):04d}"
    assert len(s) == 23, s
    return s


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "examples/example.smd"
    rng = random.Random(1710)
    dt = DW_US * 1e-6
    lines = [f"point={POINTS}", f"dw={DW_US:7.2f}", f"sf1={SF1_MHZ:10.6f}", "#"]
    for i in range(POINTS):
        t = i * dt
        re = im = 0.0
        for off, amp, t2 in LINES:
            a = amp * math.exp(-t / t2)
            re += a * math.cos(2 * math.pi * off * t)
            im += a * math.sin(2 * math.pi * off * t)
        re += rng.gauss(0.0, NOISE)
        im += rng.gauss(0.0, NOISE)
        lines.append(f"{e23(re)} {e23(im)}")
    with open(out, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
