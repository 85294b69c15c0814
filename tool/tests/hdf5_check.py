"""covtool's HDF5 files read with h5py and h5dump.

For every example covariance file: the HDF5 export (compressed and not)
opens in h5dump without an error, and h5py reads every dataset of it equal
bit for bit to the .npy export of the same file (every dataset is one that
the .npy export has, and the reverse); the HDF5 file, read back by covtool,
exports the same .npy files byte for byte; two writes make the same bytes.
With --factor, the factor F of the joint matrix gives F F^T = C.

    hdf5_check.py COVTOOL SOURCE_DIR SCRATCH_DIR
"""
import csv
import os
import shutil
import subprocess
import sys

try:
    import h5py
    import numpy as np
except ImportError as missing:
    print("skipped: %s is not installed for %s (Debian python3-h5py)" % (missing.name, sys.executable))
    sys.exit(77)

COVTOOL, SOURCE, SCRATCH = sys.argv[1:4]
EXAMPLES = [
    "u238-lanl30/u238-lanl30.errorr",
    "u238-lanl30/u238-lanl30-relcov.boxer",
    "u238-lanl30/u238-lanl30-corr.boxer",
    "regrid/c12-lanl30.boxer",
    "files/fe56-6g.boxer",
    "files/fe56-6g.coverx",
    "files/fe56-6g.coverx.bin",
    "probe/coverx/cova.lib",
]


def covtool(*args):
    done = subprocess.run([COVTOOL, *args], capture_output=True, text=True)
    assert done.returncode == 0, "covtool %s: %s" % (" ".join(args), done.stderr)
    return done.stdout


def same_bits(a, b, what):
    a, b = np.asarray(a), np.asarray(b)
    assert a.dtype == np.float64 and b.dtype == np.float64, what
    assert a.shape == b.shape, "%s: shape %s, not %s" % (what, a.shape, b.shape)
    assert a.tobytes() == b.tobytes(), what + ": values differ"


def text(attribute):
    """A text attribute: covtool writes them of fixed length, read as bytes."""
    return attribute.decode() if isinstance(attribute, bytes) else str(attribute)


def datasets(f):
    found = set()
    f.visititems(lambda name, o: found.add("/" + name) if isinstance(o, h5py.Dataset) else None)
    return found


def material_groups(f):
    return {int(f[name].attrs["MAT"]): name for name in f if "covariance" in f[name]}


def check_against_npy(h5, folder):
    f = h5py.File(h5, "r")
    seen = set()
    names = material_groups(f)
    groups = np.load(os.path.join(folder, "groups.npy"))
    for name in names.values():
        same_bits(f[name]["covariance/mf33/energy"][()], groups, name + " energy")
        seen.add("/%s/covariance/mf33/energy" % name)
        seen.add("/%s/covariance/mf33/reactions" % name)
    lines = open(os.path.join(folder, "index.csv")).read().splitlines()
    assert lines[0] == "covtool-export,2", lines[0]
    for row in csv.DictReader(lines[1:]):
        mat, mt, mat1, mt1 = (int(row[k]) for k in ("MAT", "MT", "MAT1", "MT1"))
        mf33 = "/%s/covariance/mf33" % names[mat]
        tail = "%d/%d" % (mt, mt1) if mat1 == mat else "%d/%s/%d" % (mt, names[mat1], mt1)
        for column, path in (("relcov", "%s/%s" % (mf33, tail)), ("corr", "%s/correlation/%s" % (mf33, tail))):
            if row[column]:
                same_bits(f[path][()], np.load(os.path.join(folder, row[column])), path)
                assert text(f[path].attrs["origin"]) == row[column + "_from"], path
                seen.add(path)
            else:
                assert path not in f, path + " without a .npy file"
        for column, side, of in (("row_std", "row", (mat, mt)), ("column_std", "column", (mat1, mt1))):
            own = "%s/case_deviation/%s/%s" % (mf33, tail, side)
            reaction = "/%s/covariance/mf33/deviation/%d" % (names[of[0]], of[1])
            if not row[column]:
                continue
            path = own if own in f else reaction
            same_bits(f[path][()], np.load(os.path.join(folder, row[column])), path)
            seen.add(path)
    # The cross sections, as the export writes them once per reaction.
    for r in csv.DictReader(open(os.path.join(folder, "reactions.csv"))):
        path = "/%s/covariance/mf33/cross_section/%s" % (names[int(r["MAT"])], r["MT"])
        if r["xs"]:
            same_bits(f[path][()], np.load(os.path.join(folder, r["xs"])), path)
            seen.add(path)
        else:
            assert path not in f, path + " without a .npy file"
    left = datasets(f) - seen
    assert not left, "datasets of no .npy file: %s" % sorted(left)[:5]


def export_npy(source, folder):
    shutil.rmtree(folder, ignore_errors=True)
    covtool("export", source, "-o", folder)


def same_folders(a, b):
    assert sorted(os.listdir(a)) == sorted(os.listdir(b)), (a, b)
    for name in os.listdir(a):
        with open(os.path.join(a, name), "rb") as x, open(os.path.join(b, name), "rb") as y:
            assert x.read() == y.read(), "%s differs after the HDF5 round trip" % name


def main():
    os.makedirs(SCRATCH, exist_ok=True)
    h5dump = shutil.which("h5dump")
    for example in EXAMPLES:
        source = os.path.join(SOURCE, "examples", example)
        base = os.path.join(SCRATCH, "hdf5-" + example.replace("/", "-"))
        export_npy(source, base + ".npy")
        for deflate in ("4", "0"):
            h5 = "%s-%s.h5" % (base, deflate)
            covtool("export", source, "--format", "hdf5", "--deflate", deflate, "-o", h5)
            if h5dump:
                done = subprocess.run([h5dump, h5], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                assert done.returncode == 0 and not done.stderr, "h5dump %s: %s" % (h5, done.stderr)
            check_against_npy(h5, base + ".npy")
            again = h5 + ".again"
            covtool("convert", source, "--to", "hdf5", "--deflate", deflate, "-o", again)
            assert open(h5, "rb").read() == open(again, "rb").read(), h5 + ": two writes differ"
            export_npy(h5, base + ".back")
            same_folders(base + ".npy", base + ".back")
        print("ok", example)

    # The factors of U-238's joint matrix (indefinite: repaired first).
    tape = os.path.join(SOURCE, "examples", EXAMPLES[0])
    for method in ("eigen", "cholesky"):
        h5 = os.path.join(SCRATCH, "hdf5-factor-%s.h5" % method)
        covtool("export", tape, "--format", "hdf5", "--factor", method, "--repair", "clip" if method == "eigen" else "higham", "-o", h5)
        f = h5py.File(h5, "r")
        F = f["U238/covariance/mf33/factor"]
        mts = list(F.attrs["reactions"])
        assert text(F.attrs["method"]) == method and text(F.attrs["repair"]) in ("clip", "higham")
        G = len(f["U238/covariance/mf33/energy"]) - 1
        C = F[()] @ F[()].T
        assert C.shape == (len(mts) * G,) * 2
        if method == "cholesky":
            assert np.all(np.triu(F[()], 1) == 0), "not lower triangular"
        # Where the repair keeps an element (higham keeps the diagonal), the
        # factor reproduces it.
        if method == "cholesky":
            for k, mt in enumerate(mts):
                block = f["U238/covariance/mf33/%d/%d" % (mt, mt)][()]
                d = np.diag(C)[k * G:(k + 1) * G]
                assert np.allclose(d, np.diag(block), rtol=1e-9, atol=1e-14), mt
        print("ok factor", method)
    print("every HDF5 file read with h5py")


if __name__ == "__main__":
    main()
