# The yardstick for scripts/bench-2d.sh: the same 2D processing as sorvel-cli process2d, vectorised
# with nmrglue and numpy, writing the 2D spectrum as little-endian singles (the .2dd layout).
#   cosy:    Bruker QF COSY: cut the filter's delay, sine bell, zero fill, F2 FT; sine bell, zero fill,
#            F1 FT; magnitude.
#   dqcosy:  Varian States: sine bell, zero fill, F2 FT; the real parts as States pairs (the second
#            negated, as f1coef says), sine bell, zero fill, F1 FT; real part.
# usage: bench_2d_nmrglue.py cosy DIR CUT F2SIZE F1SIZE OUT | dqcosy DIR F2SIZE F1SIZE OUT
import sys
import numpy as np
import nmrglue as ng

kind = sys.argv[1]
if kind == "cosy":
    d, cut, n2, n1, out = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
    dic, data = ng.bruker.read(d)
    data = data[:, cut:]
    data = ng.proc_base.sp(data, off=0.0, end=1.0, pow=1.0)
    data = ng.proc_base.zf_size(data, n2)
    data = ng.proc_base.fft(data)
    data = ng.proc_base.sp(data.T, off=0.0, end=1.0, pow=1.0)
    data = ng.proc_base.zf_size(data, n1)
    spec = np.abs(ng.proc_base.fft(data)).T
else:
    d, n2, n1, out = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    dic, data = ng.varian.read(d)
    data = ng.proc_base.sp(data, off=0.0, end=1.0, pow=1.0)
    data = ng.proc_base.zf_size(data, n2)
    data = ng.proc_base.fft(data).real
    t1 = (data[::2] - 1j * data[1::2]).T
    t1 = ng.proc_base.sp(t1, off=0.0, end=1.0, pow=1.0)
    t1 = ng.proc_base.zf_size(t1, n1)
    spec = ng.proc_base.fft(t1).real.T
spec.astype("<f4").tofile(out)
