#!/usr/bin/env python3
"""Signal-to-noise ratios of a real spectrum, computed with numpy alone, as a check of the
program's own computation (the tests run it on spectra of real data sets).

    snr-check.py SPECTRUM SIGNAL_A:B NOISE_A:B

SPECTRUM is a text file of one intensity per line; the ranges are 1-based point numbers,
inclusive, in either order. Prints one "name value" line per quantity:
  level        mean of the noise region
  rms          root mean square of the noise region about its mean
  sdLine       standard deviation about a least-squares straight line (n - 2 degrees of freedom)
  sdParabola   the same about a parabola (n - 3)
  position     the signal's top: the vertex of the parabola through the highest point of the
               signal region and its two neighbours, as a point number
  height       the vertex value minus the level
  snr, snrLine, snrParabola   height / (2 x rms), height / (2 x sdLine), height / (2 x sdParabola)
"""
import sys

import numpy as np


def points(text, n):
    a, b = (int(v) for v in text.split(":"))
    a, b = min(a, b), max(a, b)
    return max(a, 1), min(b, n)


def detrended_sd(v, degree):
    x = np.arange(v.size, dtype=float)
    fit = np.polyval(np.polyfit(x, v, degree), x)
    return float(np.sqrt(np.sum((v - fit) ** 2) / (v.size - degree - 1)))


def main():
    y = np.loadtxt(sys.argv[1], dtype=float)
    s0, s1 = points(sys.argv[2], y.size)
    n0, n1 = points(sys.argv[3], y.size)
    noise = y[n0 - 1:n1]
    level = float(noise.mean())
    rms = float(np.sqrt(np.mean((noise - level) ** 2)))
    sd_line, sd_parabola = detrended_sd(noise, 1), detrended_sd(noise, 2)
    top = s0 - 1 + int(np.argmax(y[s0 - 1:s1]))  # 0-based
    offset, value = 0.0, float(y[top])
    if 0 < top < y.size - 1:
        a, b, c = y[top - 1], y[top], y[top + 1]
        curve = a - 2 * b + c
        if curve < 0:
            offset = min(max(0.5 * (a - c) / curve, -0.5), 0.5)
            value = float(b - 0.25 * (a - c) * offset)
    height = value - level
    for name, v in [("level", level), ("rms", rms), ("sdLine", sd_line), ("sdParabola", sd_parabola),
                    ("position", top + 1 + offset), ("height", height), ("snr", height / (2 * rms)),
                    ("snrLine", height / (2 * sd_line)), ("snrParabola", height / (2 * sd_parabola))]:
        print(f"{name} {v!r}")


if __name__ == "__main__":
    main()
