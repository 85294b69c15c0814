"""The 187-group tape into numpy, three ways, one per process (bench/run
times each with its peak memory):

    python_read.py covtools TAPE   # covtools.read, every case's arrays touched
    python_read.py numpy TAPE      # plain Python and numpy, as SANDY-like
                                   # readers parse the tape: MF1/MT451's
                                   # boundaries, each MF33 LIST row by row
    python_read.py same TAPE       # both, and a check that they agree

The plain reader takes the tape's relative covariances as they stand (one
dense G x G matrix per subsection, lowest group first); covtools also
derives deviations and correlations."""
import sys

import numpy as np


def endf_real(field):
    """An 11-column ENDF-6 real ("1.234567-5", " 2.60560+ 4")."""
    text = field.replace(" ", "")
    if not text:
        return 0.0
    for k in range(len(text) - 1, 0, -1):
        if text[k] in "+-" and text[k - 1] not in "eE":
            return float(text[:k] + "e" + text[k:])
    return float(text)


def numbers(line):
    return [endf_real(line[k:k + 11]) for k in range(0, 66, 11)]


def plain(path):
    with open(path) as f:
        lines = f.read().splitlines()
    boundaries, matrices = None, {}
    at = 0
    while at < len(lines):
        line = lines[at]
        mf, mt = int(line[70:72] or 0), int(line[72:75] or 0)
        if mf == 1 and mt == 451 and boundaries is None:
            at += 1  # HEAD; then the LIST of IGM + 1 boundaries
            head = lines[at]
            count = int(head[44:55])
            values = []
            at += 1
            while len(values) < count:
                values += numbers(lines[at])
                at += 1
            boundaries = np.array(values[:count])
            continue
        if mf == 33 and mt > 0:
            at += 1  # HEAD of the section
            mat = int(line[66:70])
            sections = int(line[55:66])
            for _ in range(sections):
                cont = lines[at]
                mat1, mt1, groups = int(cont[22:33]), int(cont[33:44]), int(cont[55:66])
                at += 1
                m = np.zeros((groups, groups))
                while True:
                    head = lines[at]
                    nv, first, row = int(head[22:33]), int(head[33:44]), int(head[55:66])
                    at += 1
                    values = []
                    while len(values) < nv:
                        values += numbers(lines[at])
                        at += 1
                    m[row - 1, first - 1:first - 1 + nv] = values[:nv]
                    if row == groups:
                        break
                matrices[(mat, mt, mat1 or mat, mt1)] = m
            continue
        at += 1
    return boundaries, matrices


def main():
    mode, path = sys.argv[1:3]
    if mode in ("covtools", "same"):
        import covtools
        f = covtools.read(path)
        touched = sum(float(c.relcov.sum()) + float(c.corr.sum()) for c in f.cases if c.relcov is not None)
        print("covtools: %d cases, %d groups (%g)" % (len(f.cases), len(f.groups) - 1, touched))
    if mode in ("numpy", "same"):
        boundaries, matrices = plain(path)
        print("numpy: %d matrices, %d groups" % (len(matrices), len(boundaries) - 1))
    if mode == "same":
        assert np.array_equal(boundaries, f.groups)
        for c in f.cases:
            assert np.array_equal(matrices[(c.mat, c.mt, c.mat1, c.mt1)], c.relcov), c
        print("the same %d matrices" % len(f.cases))


if __name__ == "__main__":
    main()
