"""covtool export read back with numpy.

Exports the bundled U-238 BOXER file, loads every .npy file with numpy.load
and compares it with the boxes of the BOXER file, decoded here on their own
(header card, value list, control words) without any code of the project.

    numpy_check.py COVTOOL SOURCE_DIR SCRATCH_DIR
"""
import csv
import os
import subprocess
import sys

try:
    import numpy as np
except ImportError:
    # The test's SKIP_RETURN_CODE: shown as skipped, not failed.
    print("skipped: numpy is not installed for " + sys.executable + " (Debian python3-numpy)")
    sys.exit(77)


def boxes(path):
    """Every box of a BOXER file as (ITYPE, MAT, MT, MAT1, MT1, matrix in file order)."""
    lines = open(path).read().splitlines()
    at = 0
    found = []
    while at < len(lines):
        h = lines[at].ljust(80)
        at += 1
        itype = int(h[0])
        mat, mt, mat1, mt1 = int(h[36:41]), int(h[41:45]), int(h[45:50]), int(h[50:54])
        nval, nvf, nctl, ncf = int(h[54:58]), int(h[58:61]), int(h[61:65]), int(h[65:68])
        lcont, nrow, ncol = int(h[68:72]), int(h[72:76]), int(h[76:80])
        assert lcont == 0, "the U-238 file has no continuation boxes"
        width = {10: 10, 7: 7}[nvf]
        values, controls = [], []
        while len(values) < nval:
            line = lines[at]
            at += 1
            values += [float(line[k:k + width]) for k in range(0, len(line), width) if line[k:k + width].strip()]
        cwidth = {3: 3, 4: 4}[ncf]
        while len(controls) < nctl:
            line = lines[at]
            at += 1
            controls += [int(line[k:k + cwidth]) for k in range(0, len(line), cwidth) if line[k:k + cwidth].strip()]
        cols = nrow if ncol == 0 else ncol
        m = np.zeros((nrow, cols))
        cells = [(j, i) for j in range(nrow) for i in (range(j, cols) if ncol == 0 else range(cols))]
        k = 0
        next_value = iter(values)
        for word in controls:
            value = next(next_value) if word < 0 else None
            for _ in range(abs(word)):
                j, i = cells[k]
                k += 1
                m[j, i] = value if value is not None else (m[j - 1, i] if j > 0 else 0.0)
                if ncol == 0:
                    m[i, j] = m[j, i]
        assert k == len(cells)
        found.append((itype, mat, mt, mat1, mt1, m))
    return found


def check_groups(covtool, top, scratch):
    """covtool groups NAME --format npy against numpy's reading of the table file."""
    data = os.path.join(top, "structures", "data")
    for name, table in (("ECCO-1968", "njoy/ign-20-ECCO-1968.txt"), ("SHEM-361", "openmc/SHEM-361.txt")):
        out = os.path.join(scratch, name + ".npy")
        subprocess.run([covtool, "groups", name, "--format", "npy", "-o", out], check=True)
        got = np.load(out)
        assert got.dtype == np.float64 and got.ndim == 1, name
        assert np.array_equal(got, np.loadtxt(os.path.join(data, table))), name


def main():
    covtool, top, scratch = sys.argv[1:4]
    check_groups(covtool, top, scratch)
    boxer = os.path.join(top, "examples", "u238-lanl30", "u238-lanl30-relcov.boxer")
    out = os.path.join(scratch, "exported")
    subprocess.run([covtool, "export", boxer, "-o", out], check=True)

    found = boxes(boxer)
    groups = np.load(os.path.join(out, "groups.npy"))
    assert groups.dtype == np.float64 and groups.shape == (31,)
    assert np.array_equal(groups, found[0][5][:, 0].astype(np.float32))
    assert np.all(np.diff(groups) > 0), "groups in increasing energy"

    deviations = {(b[1], b[2]): b[5][:, 0] for b in found if b[0] == 2}
    cross_sections = {(b[1], b[2]): b[5][:, 0] for b in found if b[0] == 1}
    matrices = {(b[1], b[2], b[3], b[4]): b[5] for b in found if b[0] == 3}
    index = read_index(out)
    assert len(index) == len(matrices) == 14
    # Each reaction's deviations and cross sections once.
    with open(os.path.join(out, "reactions.csv")) as f:
        reactions = list(csv.DictReader(f))
    assert [(int(r["MAT"]), int(r["MT"])) for r in reactions] == list(deviations)
    for r in reactions:
        key = (int(r["MAT"]), int(r["MT"]))
        std = np.load(os.path.join(out, r["std"]))
        xs = np.load(os.path.join(out, r["xs"]))
        assert r["std"] == "std_%d_%d.npy" % key and r["std_from"] == "stored", r
        assert np.array_equal(std, deviations[key].astype(np.float32)), key
        assert np.array_equal(xs, cross_sections[key].astype(np.float32)), key
    assert sum(1 for n in os.listdir(out) if "rowstd" in n or "colstd" in n) == 0
    for row in index:
        key = tuple(int(row[k]) for k in ("MAT", "MT", "MAT1", "MT1"))
        relcov = np.load(os.path.join(out, row["relcov"]))
        corr = np.load(os.path.join(out, row["corr"]))
        std_row = np.load(os.path.join(out, row["row_std"]))
        std_col = np.load(os.path.join(out, row["column_std"]))
        assert relcov.dtype == np.float64 and relcov.shape == (30, 30)
        # The file's values are 4-byte reals of four digits: exact as float32.
        assert np.array_equal(relcov, matrices[key].astype(np.float32).astype(np.float64)), key
        assert np.array_equal(std_row, deviations[key[:2]].astype(np.float32)), key
        assert np.array_equal(std_col, deviations[key[2:]].astype(np.float32)), key
        outer = np.outer(std_row, std_col)
        expected = np.divide(relcov, outer, out=np.zeros_like(relcov), where=outer != 0)
        assert np.allclose(corr, expected, rtol=1e-12, atol=0), key
        assert row["relcov_from"] == "stored" and row["corr_from"] == "from-covariance"
    check_assembled(covtool, boxer, scratch, index, out)
    print("numpy read", len(os.listdir(out)), "exported files")


def read_index(out):
    """index.csv of an export: the line of its layout, then one line per case."""
    with open(os.path.join(out, "index.csv")) as f:
        lines = f.read().splitlines()
    assert lines[0] == "covtool-export,2", lines[0]
    return list(csv.DictReader(lines[1:]))


def check_assembled(covtool, boxer, scratch, index, cases):
    """--assembled: the joint matrix of the cases (reactions in MT order, groups in
    increasing energy), its correlation, deviations and rows, against the cases'
    own files placed here by hand."""
    out = os.path.join(scratch, "assembled")
    subprocess.run([covtool, "export", boxer, "--assembled", "-o", out], check=True)
    mts = sorted({int(r["MT"]) for r in index} | {int(r["MT1"]) for r in index})
    g = 30
    joint = np.zeros((g * len(mts), g * len(mts)))
    for r in index:
        m = np.load(os.path.join(cases, r["relcov"]))
        a, b = mts.index(int(r["MT"])) * g, mts.index(int(r["MT1"])) * g
        joint[a:a + g, b:b + g] = m
        joint[b:b + g, a:a + g] = m.T
    relcov = np.load(os.path.join(out, "joint_9237_relcov.npy"))
    assert relcov.shape == joint.shape and relcov.dtype == np.float64
    # Self-covariance blocks are used as the average with their transpose.
    assert np.allclose(relcov, (joint + joint.T) / 2, rtol=0, atol=0), "joint relcov"
    std = np.load(os.path.join(out, "joint_9237_std.npy"))
    assert np.array_equal(std, np.sqrt(np.maximum(np.diag(relcov), 0)))
    outer = np.outer(std, std)
    corr = np.load(os.path.join(out, "joint_9237_corr.npy"))
    expected = np.divide(relcov, outer, out=np.zeros_like(relcov), where=outer != 0)
    assert np.array_equal(corr, expected), "joint corr"
    with open(os.path.join(out, "joint_9237_rows.csv")) as f:
        rows = list(csv.DictReader(f))
    groups = np.load(os.path.join(out, "groups.npy"))
    assert len(rows) == relcov.shape[0]
    for k, r in enumerate(rows):
        assert int(r["row"]) == k and int(r["MAT"]) == 9237
        assert int(r["MT"]) == mts[k // g] and int(r["group"]) == k % g + 1
        assert np.isclose(float(r["lower_eV"]), groups[k % g], rtol=1e-8)
        assert np.isclose(float(r["upper_eV"]), groups[k % g + 1], rtol=1e-8)


if __name__ == "__main__":
    main()
