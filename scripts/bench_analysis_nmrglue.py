# The yardstick of the analysis benchmarks (bench/bench_analysis.cpp): what a scripting
# spectroscopist runs for the same work, on spectra made the same way.
#   polynomial, picked points   numpy's Chebyshev least squares through the same five ranges
#   polynomial, automatic points  nmrglue's proc_bl.baseline_corrector (Wang et al. 2013: noise
#                               classification of rolling deviations, a baseline through the gaps)
#   Whittaker                   asymmetric least squares (Eilers and Boelens 2005) with LAPACK's
#                               banded solver (scipy.linalg.solveh_banded), the same number of
#                               rounds as ours took; one solve alone
#   fit                         nmrglue's analysis.linesh.fit_spectrum, four Lorentzians (or
#                               pseudo-Voigts) from the picked tops, scipy's leastsq
# usage: bench_analysis_nmrglue.py REPEATS ROUNDS_65536 ROUNDS_1048576
# prints "name  median_ms" lines.
import sys
import time

import numpy as np
from scipy.linalg import solveh_banded

import nmrglue as ng

repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 5
rounds = {65536: int(sys.argv[2]) if len(sys.argv) > 2 else 9, 1048576: int(sys.argv[3]) if len(sys.argv) > 3 else 8}
rng = np.random.default_rng(1)


def spectrum(n):
    i = np.arange(n, dtype=float)
    t = 2 * i / (n - 1) - 1
    y = 0.05 + 0.08 * t - 0.1 * t * t + 0.06 * t ** 3 + 0.02 * np.sin(5 * t) + 1e-4 * rng.standard_normal(n)
    w = max(3.0, n / 8000.0)
    for k in range(40):
        at, h = n * (0.05 + 0.9 * k / 39.0), 0.2 + 0.8 * ((k * 7) % 10) / 9.0
        lo, hi = max(0, int(at - 400 * w)), min(n, int(at + 400 * w))
        u = 2 * (i[lo:hi] - at) / w
        y[lo:hi] += h / (1 + u * u)
    return y


def median_ms(f):
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        f()
        times.append((time.perf_counter() - t0) * 1e3)
    return float(np.median(times))


def poly_picked(y):
    n = y.size
    mask = np.zeros(n, bool)
    for k in range(0, 10, 2):
        mask[k * n // 10:(k + 1) * n // 10] = True
    x = np.linspace(-1, 1, n)
    c = np.polynomial.chebyshev.chebfit(x[mask], y[mask], 3)
    return y - np.polynomial.chebyshev.chebval(x, c)


def als(y, lam, p, niter):
    n = y.size
    # lambda D'D in LAPACK's upper banded form: rows hold the second, first and main diagonals.
    band = np.zeros((3, n))
    band[2] = 6.0
    band[2, [0, -1]] = 1.0
    band[2, [1, -2]] = 5.0
    band[1, 1:] = -4.0
    band[1, [1, -1]] = -2.0
    band[0, 2:] = 1.0
    band *= lam
    w = np.ones(n)
    for _ in range(niter):
        a = band.copy()
        a[2] += w
        z = solveh_banded(a, w * y)
        w = p * (y > z) + (1 - p) * (y < z)
    return z


def quartet():
    i = np.arange(1, 2001, dtype=float)
    y = 0.01 + 1e-3 * rng.standard_normal(2000)
    for x0, h, w in [(700, 1.0, 30), (745, 0.6, 26), (1200, 0.8, 40), (1260, 0.5, 36)]:
        u = 2 * (i - x0) / w
        y += h / (1 + u * u)
    return y


def fit(y, shape):
    tops = [700, 745, 1200, 1260]
    if shape == "l":
        params = [[(float(c - 1), 30.0)] for c in tops]
        bounds = [[[(None, None), (0, None)]] for _ in tops]
    else:
        params = [[(float(c - 1), 30.0, 0.5)] for c in tops]
        bounds = [[[(None, None), (0, None), (0, 1)]] for _ in tops]
    amps = [float(y[c - 1]) for c in tops]
    return ng.linesh.fit_spectrum(y, [shape], params, amps, bounds, [(None, None)] * 4, [(c - 1,) for c in tops],
                                  [1, 1, 1, 1], (1000,), True, verb=False)


for n in (65536, 1048576):
    y = spectrum(n)
    lam = (n / 200.0) ** 4
    print(f"polynomial, picked points/{n}  {median_ms(lambda: poly_picked(y)):.3f}")
    if n <= 65536:  # a loop over every point in Python: minutes at 1048576
        print(f"polynomial, automatic points/{n}  {median_ms(lambda: ng.proc_bl.baseline_corrector(y)):.3f}")
    print(f"Whittaker/{n}  {median_ms(lambda: als(y, lam, 1e-4, rounds[n])):.3f}")
    print(f"Whittaker one solve/{n}  {median_ms(lambda: als(y, lam, 1e-4, 1)):.3f}")
q = quartet()
print(f"fit 4 Lorentzians/2000  {median_ms(lambda: fit(q, 'l')):.3f}")
print(f"fit 4 pseudo-Voigts/2000  {median_ms(lambda: fit(q, 'pv')):.3f}")
