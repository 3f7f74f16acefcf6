#!/usr/bin/env python3
"""Sorvel from Python: read a data set, make its spectrum with the program's own chain and list
its tallest peaks. Without an argument it opens the example beside this script.

    python3 spectrum.py [DATA] [--lb HZ] [--csv OUT.csv]

The spectrum is the one `sorvel-cli process DATA --lb HZ --phase auto` writes, to the last bit.
"""
import argparse
import os
import sys

import numpy as np
import sorvel


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("data", nargs="?", default=os.path.join(here, "example.smd"),
                    help="a data set: its folder or any of its files")
    ap.add_argument("--lb", type=float, default=1.0, help="exponential broadening, Hz")
    ap.add_argument("--csv", help="write ppm and intensity to this file")
    a = ap.parse_args()

    try:
        ds = sorvel.read(a.data)
        spec = sorvel.process(ds, lb=a.lb, phase="auto")
    except sorvel.Error as e:
        sys.exit(f"spectrum.py: {e}")

    p = ds.params
    print(f"{p['format']}: {p['fids']} FID(s) of {p['points']} points, "
          f"{p['width']:.1f} Hz at {p['frequency']:.4f} MHz")
    print(f"phase {spec.phase[0]:.2f}, {spec.phase[1]:.2f} about point {spec.pivot}")
    # The tallest local maxima of the real part.
    y = spec.real
    top = np.flatnonzero((y[1:-1] > y[:-2]) & (y[1:-1] >= y[2:])) + 1
    top = top[np.argsort(y[top])[::-1][:5]]
    for k in sorted(top, key=lambda k: spec.ppm[k], reverse=True):
        print(f"  {spec.ppm[k]:8.3f} ppm  {y[k] / y.max():6.3f}")
    if a.csv:
        np.savetxt(a.csv, np.column_stack([spec.ppm, spec.real]), delimiter=",", header="ppm,intensity")


if __name__ == "__main__":
    main()
