#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (<folder>/<target>/).

Seeds are small: real data sets cut to a few hundred points with their parameter files changed
to match, and synthetic data sets of the formats no public real data exist for. Each seed is a
bundle: the kind of data set on the first line, then its files separated by PART (FuzzBundle.h).

Real data are read from REAL (default tests/data/real of the repository). The corpora go to the
folder named by the first argument (default fuzz/corpus)."""
import math
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REAL = os.environ.get("REAL", os.path.join(HERE, "..", "tests", "data", "real"))
PART = b"\n@@sorvel-part@@\n"
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus")


def bundle(kind, *parts):
    return kind.encode() + b"\n" + PART.join(parts)


def put(target, name, data):
    d = os.path.join(OUT, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def real(*p):
    path = os.path.join(REAL, *p)
    with open(path, "rb") as f:
        return f.read()


def have(*p):
    return os.path.exists(os.path.join(REAL, *p))


def fid(n, scale=1e6, tau=40.0, w=0.2):
    """A decaying complex sine of n points."""
    return [(scale * math.exp(-k / tau) * math.cos(k * w), scale * math.exp(-k / tau) * math.sin(k * w))
            for k in range(n)]


def set_jcamp(text, key, value):
    """Replaces the value of the labelled record `key` (##$TD= ...) in a JCAMP-DX text."""
    return re.sub(rb"(?m)^(" + re.escape(key) + rb"=)[^\r\n]*", lambda m: m.group(1) + b" " + value, text, count=1)


# ---------------------------------------------------------------------------------------- Bruker
def bruker():
    t = "fuzz_bruker"
    sets = [("h3po4", "bruker/h3po4_1h_wsolids_nodigfilter/4"),  # public domain (WSolids)
            ("aspirin", "bruker/aspirin_1h_300_xwinnmr/1"),        # MIT, big-endian, DSPFVS 10
            ("coffee", "bruker/coffee_1h_400_topspin21")]          # MIT, DSPFVS 21, GRPDLY
    for name, folder in sets:
        if not have(folder, "acqus"):
            continue
        acqus = set_jcamp(real(folder, "acqus"), b"##$TD", b"512")
        data = real(folder, "fid")[:2048]
        procs = real(folder, "pdata", "1", "procs") if have(folder, "pdata", "1", "procs") else b""
        put(t, name, bundle("bruker", acqus, data, procs, b"p0 =  12.500\nrmp= 5.00000000000000E-0001\n"))
        put(t, name + "_renamed", bundle(".dmp", acqus, data))
    folder = "bruker/t1_15N_fir_lowfield_dnp/28"  # MIT, an arrayed ser
    if have(folder, "acqus"):
        acqus = real(folder, "acqus")
        td = int(re.search(rb"##\$TD= *(\d+)", acqus).group(1))
        dtypa = re.search(rb"##\$DTYPA= *(\d+)", acqus)
        size = 8 if dtypa and dtypa.group(1) == b"2" else 4
        per = ((td * size - 1) // 1024 + 1) * 1024
        ser = real(folder, "ser")
        small = b"".join(ser[k * per:k * per + 1024] for k in range(3))
        put(t, "t1_ser", bundle("bruker-ser", set_jcamp(acqus, b"##$TD", str(1024 // size).encode()), small))
    # Synthetic: 64-bit doubles, little-endian, two FIDs.
    acq = b"##$TD= 128\n##$SW_h= 5000\n##$SFO1= 400.13\n##$BF1= 400.13\n##$BYTORDA= 0\n##$DTYPA= 2\n##$DECIM= 16\n##$DSPFVS= 12\n##END=\n"
    data = b"".join(struct.pack("<dd", r, i) for _ in range(2) for r, i in fid(64)) 
    put(t, "doubles", bundle("bruker-ser", acq, data))


# ---------------------------------------------------------------------------------------- Varian
def varian_header(nblocks, np_, ebytes, status):
    tbytes = np_ * ebytes
    return struct.pack(">iiiiiihhi", nblocks, 1, np_, ebytes, tbytes, tbytes + 28, 0, status, 1)


def varian_block(index, status, values, fmt):
    return struct.pack(">hhhhiffff", 1, status, index, 0, 0, 0, 0, 0, 0) + b"".join(
        struct.pack(">" + fmt, v) for v in values)


def varian():
    t = "fuzz_varian"
    for name, folder in [("1H", "varian/1H.fid"), ("proton", "varian/proton.fid")]:  # MIT
        if not have(folder, "procpar"):
            continue
        procpar = real(folder, "procpar")
        procpar = re.sub(rb"(?m)^(np [^\n]*\n)1 \d+", rb"\g<1>1 512", procpar, count=1)
        raw = real(folder, "fid")
        head = bytearray(raw[:32])
        ebytes = struct.unpack(">i", head[12:16])[0]
        struct.pack_into(">iiiiii", head, 0, 1, 1, 512, ebytes, 512 * ebytes, 512 * ebytes + 28)
        data = bytes(head) + raw[32:60] + raw[60:60 + 512 * ebytes]
        put(t, name, bundle("varian", procpar, data, b"p0 =  -3.000\n"))
    # Synthetic: CR-ended name lines, 16-bit and float data, an array of three FIDs.
    pp = (b"np 7 1 524288 32 2 2 1 11 1 64\r1 128\r0\nsw 1 1 5 5 5 2 1 8203 1 64\n1 5000\n0\n"
          b"sfrq 1 1 1000000000 0 0 2 1 11 1 64\n1 400.1\n0\nrfl 1 1 1 1 0 4 1 1 1 64\n1 2000\n0\n"
          b"rfp 1 1 1 1 0 4 1 1 1 64\n1 0\n0\nreffrq 1 1 1 1 0 4 1 0 1 64\n1 400.098\n0\n")
    vals = [v for r, i in fid(64, 3000) for v in (round(r), round(i))]
    st16 = 0x1 | 0x10 | 0x40
    put(t, "int16_cr", bundle(".vnp", pp, varian_header(1, 128, 2, st16) + varian_block(1, st16, vals, "h")))
    stf = 0x1 | 0x8 | 0x10 | 0x40
    fl = [v for r, i in fid(64) for v in (r, i)]
    data = varian_header(3, 128, 4, stf) + b"".join(varian_block(k + 1, stf, fl, "f") for k in range(3))
    put(t, "float_array", bundle("varian", pp.replace(b"\r", b"\n"), data))


# ---------------------------------------------------------------------------------------- JEOL Delta
def delta():
    t = "fuzz_delta"
    for name, path in [("chcl3", "jeol/chcl3_600_dnplab/50percCHCL3.jdf"),  # MIT
                       ("fluorine", "jeol/fluorine_phosphorus_500/fluorine.jdf")]:  # MIT
        if not have(path):
            continue
        d = bytearray(real(path))
        be = lambda o: struct.unpack(">I", d[o:o + 4])[0]
        n = 256
        doff = be(1284)
        width = 4 if d[14] > 64 else 8
        R = be(240) - be(208) + 1
        struct.pack_into(">I", d, 240, be(208) + n - 1)
        # Both parts of the first n points: the imaginary block, then the real one.
        body = d[doff:doff + n * width] + d[doff + R * width:doff + R * width + n * width]
        tail = d[-20000:]
        at = tail.find(b"filename")
        pulse = tail[at:at + 6000] if at >= 0 else b""
        put(t, name, bundle(".jdf", bytes(d[:doff]) + bytes(body) + pulse))
        put(t, name + "_jdp", bundle(".jdf", bytes(d[:doff]) + bytes(body), b"p0 =  10.000\np1 =   2.000\nrpp= 2.50000000000000E-0001\n"))
        if name == "chcl3":
            # The same header as an array of two rows (type 2, submatrices of 32).
            a = bytearray(d[:doff])
            a[14] = 2
            a[25] = 1
            struct.pack_into(">I", a, 244, be(212) + 1)
            struct.pack_into(">I", a, 180, 2)
            put(t, "array", bundle(".jdf", bytes(a) + bytes(body) * 4))


# ---------------------------------------------------------------------------------------- own formats
def own():
    t = "fuzz_own"
    pts = fid(64)
    smd = b"point=64\ndw=50\nsf1=400.13\np0 =  10.000\nrmp= 5.00000000000000E-0001\nrmv= 4.70000000000000E+0000p\n#\n" + \
        b"".join(b"%g %g\n" % p for p in pts)
    put(t, "smd", bundle(".smd", smd))
    put(t, "smd_crlf", bundle(".smd", smd.replace(b"\n", b"\r\n")))
    par = b"point=64\ndw=50\nsf1=400.13\np0 =  10.000\np1 =   5.000\nrpp= 5.00000000000000E-0001\n"
    put(t, "sm2p", bundle(".sm2p", par, b"".join(struct.pack("<ff", r, i) for _ in range(3) for r, i in pts)))
    put(t, "opp", bundle(".opp", par, b"".join(struct.pack("<dd", r, i) for _ in range(2) for r, i in pts)))


# ---------------------------------------------------------------------------------------- Chemagnetics
def cmx():
    t = "fuzz_cmx"
    pts = fid(64)
    par = b"al=64\ndw=10u\nsf1=100.5\nsf2=400.1\nch1=1\np0 =  20.000\nrmv= 1.00000000000000E+0001p\n"
    re_ = b"".join(struct.pack(">i", round(r)) for r, _ in pts)
    im = b"".join(struct.pack(">i", round(i)) for _, i in pts)
    put(t, "spinsight", bundle(".cmp", par, re_ * 2 + im * 2))
    put(t, "cmx_int", bundle(".cmp", par + b"stat=0x8001\n", (re_ + im) * 2))
    ref = b"".join(struct.pack(">f", r) for r, _ in pts)
    imf = b"".join(struct.pack(">f", i) for _, i in pts)
    put(t, "cmx_float", bundle(".cmp", b"al=1k\nal2=\ndw=0.5m\nsf1=75.4\nstat=0x8002\n", (ref + imf) * 8))


# ---------------------------------------------------------------------------------------- JEOL GX, ALICE
def gx():
    t = "fuzz_gx"
    pts = fid(64)
    gxp = b"POINT 128        \nFREQU 10000.0    \nOBFRQ 399.78    \nOBSET 125.0      \nOBFIN 5000.0     \np0 =  15.000\n"
    data = b"".join(struct.pack("<ii", round(r), round(i)) for r, i in pts)
    put(t, "gx", bundle(".gxp", gxp, data * 2))
    put(t, "gx_machine", bundle(".gxp", b"point=128\ndw=100\nsf1=270.05\nMACHINE FX\n", data))
    for old in (True, False):
        h = bytearray(2560)
        o = 0 if old else 176
        if old:
            h[98:102] = b"1.00"
        struct.pack_into("<fff", h, 858 + o, 400.0, 130.0, 250.0)
        struct.pack_into("<i", h, 1210 + o, 64)
        struct.pack_into("<f", h, 1222 + o, 8000.0)
        body = b"".join(struct.pack("<f", r) for r, _ in pts) + b"".join(struct.pack("<f", i) for _, i in pts)
        put(t, "als_old" if old else "als", bundle(".als", bytes(h) + body * 2))


# ---------------------------------------------------------------------------------------- Tecmag
def tecmag():
    t = "fuzz_tecmag"
    for name, path in [("1D", "tecmag/dnplab_1d_and_t1/1D.tnt"), ("T1", "tecmag/dnplab_1d_and_t1/T1.tnt")]:  # MIT
        if have(path):
            put(t, name, bundle(".tnt", real(path), b"p0 =  45.000\n"))


# ---------------------------------------------------------------------------------------- JCAMP-DX
def shrink_jcamp(text, keep, points):
    """Keeps the first `keep` data lines of every table and states `points` complex points."""
    out, left = [], None
    for line in text.splitlines(keepends=True):
        if line.startswith(b"##"):
            left = keep if (b"DATA TABLE" in line or b"XYDATA" in line) else None
            out.append(line)
        elif left is None:
            out.append(line)
        elif left > 0:
            out.append(line)
            left -= 1
    t = b"".join(out)
    t = set_jcamp(t, b"##$TD", str(2 * points).encode())
    t = re.sub(rb"(?m)^(##VAR_DIM=\s*)\d+(,\s*)\d+(,\s*)\d+", lambda m: m.group(1) + str(points).encode() + m.group(2) +
               str(points).encode() + m.group(3) + str(points).encode(), t, count=1)
    return t


def jcamp():
    t = "fuzz_jcamp"
    for name, path, kind in [("aspirin_fid", "jcampdx/aspirin_1h_bruker/1h.fid.dx", ".dx"),  # MIT
                             ("nanalysis", "jcampdx/nanalysis_60mhz/1h.jdx", ".jdx"),       # MIT
                             ("t1_series", "jcampdx/t1_pseudo2d_bruker/1H_T1_2D.dx", ".dx")]:
        if have(path):
            put(t, name, bundle(kind, shrink_jcamp(real(path), 40, 128), b"rmv= 4.70000000000000E+0000p\n"))
    # Synthetic XYDATA with every ASDF form.
    put(t, "asdf", bundle(".dx", b"##TITLE=asdf\n##JCAMP-DX=5.01\n##DATA TYPE=NMR FID\n##$TD= 32\n##$SW_h= 5000\n"
                          b"##$SFO1= 400.13\n##$BF1= 400.13\n##FIRST= 0, 10, 0\n##XYDATA=(X++(R..R))\n"
                          b"0 10 20+30-40,50\n5 A0J0%S3j5\n10 @??1.5E+03 2 3 4\n##XYDATA=(X++(I..I))\n"
                          b"0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n##END=\n"))


# ---------------------------------------------------------------------------------------- benchtop folders
def spinsolve_parts(n, start="2025-08-05T10:39:36.371"):
    par = ("startTime = \"%s\"\nb1Freq = 61.4931292366236\nbandwidth = 5\ndwellTime = 200\nnrPnts = %d\n"
           "lowestFrequency = -2208.74345305485\n" % (start, n)).encode()
    head = struct.pack("<8i", 0x50524F53, 0x44415441, 0x56312E31, 504, n, 1, 1, 1)
    x = struct.pack("<%df" % n, *[k * 2e-4 for k in range(n)])
    y = b"".join(struct.pack("<2f", re, im) for re, im in fid(n, 1.0))
    return par, head + x + y


def spinsolve():
    t = "fuzz_spinsolve"
    par, data = spinsolve_parts(128)
    put(t, "one", bundle("spinsolve", par, data))
    par2, data2 = spinsolve_parts(128, "2025-08-05T10:40:06.000")
    put(t, "series", bundle("spinsolve-series", par, data, par2, data2))


# ---------------------------------------------------------------------------------------- NMRPipe
def pipe_file(dims, xsize, ysize=1, complex1d=False):
    h = [0.0] * 512
    h[1] = struct.unpack("<f", b"\xef\xeenO")[0]
    h[2] = 2.345
    h[9] = dims
    h[24], h[25], h[26], h[27] = 2, 1, 3, 4
    h[55] = h[56] = 1
    if complex1d:
        h[56] = 0
    h[99] = h[97] = xsize
    h[219] = ysize
    h[106] = 0 if complex1d else 1
    h[100], h[119], h[101], h[220] = 5000.0, 400.13, -1200.0, 1
    h[229], h[218], h[249], h[222] = 4000.0, 400.13, -900.0, 1
    values = [math.cos(k / 7.0) for k in range(xsize * ysize * (2 if complex1d else 1))]
    return struct.pack("<512f", *h) + struct.pack("<%df" % len(values), *values)


def pipe():
    t = "fuzz_pipe"
    put(t, "real1d", bundle(".ft", pipe_file(1, 256)))
    put(t, "complex1d", bundle(".ft", pipe_file(1, 256, complex1d=True)))
    put(t, "real2d", bundle(".ft", pipe_file(2, 32, 16)))


# ---------------------------------------------------------------------------------------- processed Bruker
def pdata():
    t = "fuzz_pdata"
    n = 256
    procs = ("##$SI= %d\n##$SF= 300.13\n##$OFFSET= 15.47866\n##$SW_p= 4789.272\n##$NC_proc= -2\n"
             "##$BYTORDP= 0\n##$DTYPP= 0\n##$XDIM= %d\n" % (n, n)).encode()
    acqus = b"##$TD= 512\n##$SW_h= 4789.272\n##$SFO1= 300.13\n##$BF1= 300.13\n"
    r = struct.pack("<%di" % n, *[int(1e6 * math.cos(k / 5.0)) for k in range(n)])
    i = struct.pack("<%di" % n, *[int(1e6 * math.sin(k / 5.0)) for k in range(n)])
    put(t, "spectrum", bundle("pdata", acqus, b"", procs, r, i))


# ---------------------------------------------------------------------------------------- text parsers
def params():
    t = "fuzz_params"
    put(t, "lines", b"p0 =  12.345\np1 =  -3.500\nrpp= 2.50000000000000E-0001\nrmp= 5.00000000000000E-0001\n"
        b"rmv= 4.70000000000000E+0000p\nrmv1=12H\nrmp1=0.25\np02 =   1.0\np12 =  -1.0\nrpp2= 0.5\n"
        b"1.2e3\n  -0.25\n+.5\n1e400\nnan\n0x10\n")
    put(t, "settings", b"[Form]\nLeft=10\nTop=20\nWidth=900\nHeight=600\nFID directory=/tmp\n"
        b"[Style]\nMachine=Bruker\nFID to show=1\nPlot mode=line\nLine mode=0\nThin FID=0\nShow baseline=1\n"
        b"Favorite Editor=\n[Axis]\nUnit=ppm\nFont name=Arial\nFont size=10\nFont style=n\nAbsolute offset=0\n"
        b"[FT]\nAuto DC correction=1\nAuto DC ratio=10\nSwap Real/Imag=0\n[2D]\nSwap t1/f1=0\n"
        b"[Form2D]\nContour +=4\nContour -=0\nHighest=0.8\nLowest=0.2\n"
        b"[Shift]\nReference point=8193\nTotal point=16384\nReference value=4.7\n")

if __name__ == "__main__":
    if not os.path.isdir(REAL):
        print("real data not found at " + REAL + "; only synthetic seeds are written", file=sys.stderr)
    for make in (bruker, varian, delta, own, cmx, gx, tecmag, jcamp, spinsolve, pipe, pdata, params):
        make()
