"""covtool sandwich against numpy.

covregrid regrids the bundled U-238 BOXER file onto the 252 groups of the
bundled SDF (NSW1 = 1, the SDF's boundaries as output energies); covtool
export reads that library and the SDF back; numpy forms S_a^T C_ab S_b for
every term covtool sandwich reports (twice for a cross term) and their sum,
which must agree to 1E-12 relative, with the deviations the signed square
roots. The same is done with --outside zero and --pairs self.

    sandwich_check.py COVTOOL COVREGRID SOURCE_DIR SCRATCH_DIR
"""
import csv
import json
import os
import shutil
import subprocess
import sys

try:
    import numpy as np
except ImportError:
    # The test's SKIP_RETURN_CODE: shown as skipped, not failed.
    print("skipped: numpy is not installed for " + sys.executable + " (Debian python3-numpy)")
    sys.exit(77)

COVTOOL, COVREGRID, TOP, SCRATCH = sys.argv[1:5]
SDF = os.path.join(TOP, "examples", "sdf", "HEU-MET-FAST-003-003.sdf")
BOXER = os.path.join(TOP, "examples", "u238-lanl30", "u238-lanl30-relcov.boxer")
REACTIONS = [1, 2, 4, 16, 17, 18, 102]


def run(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, **kw).stdout


def rows(path):
    with open(path) as f:
        lines = f.read().splitlines()
    # A covariance export's index begins with the line of its layout.
    if lines[0].startswith("covtool-export,"):
        lines = lines[1:]
    return list(csv.DictReader(lines))


folder = os.path.join(SCRATCH, "sandwich_check")
shutil.rmtree(folder, ignore_errors=True)
os.makedirs(folder)

# The sensitivities, in increasing energy, by (ZA, MT) of the whole model.
run(COVTOOL, "export", SDF, "-o", os.path.join(folder, "sdf"))
E = np.load(os.path.join(folder, "sdf", "groups.npy"))
S = {}
for r in rows(os.path.join(folder, "sdf", "index.csv")):
    if r["unit"] == "0" and r["region"] == "0":
        S[(int(r["ZA"]), int(r["MT"]))] = np.load(os.path.join(folder, "sdf", r["sensitivities"]))

# covregrid onto the SDF's groups, and its library exported.
shutil.copy(BOXER, os.path.join(folder, "cova.lib"))
deck = "U-238 ONTO THE 252 GROUPS OF THE SDF\n 30 252 7 0 1 0 1 0 0\n 9237 0.0 " + \
    " ".join(str(mt) for mt in REACTIONS) + "\n" + \
    "".join(" %.6E\n" % e for e in E[::-1])
subprocess.run([COVREGRID], input=deck, cwd=folder, check=True, capture_output=True, text=True)
run(COVTOOL, "export", os.path.join(folder, "cova.new"), "-o", os.path.join(folder, "cov"))
C = {}
for r in rows(os.path.join(folder, "cov", "index.csv")):
    C[(int(r["MT"]), int(r["MT1"]))] = np.load(os.path.join(folder, "cov", r["relcov"]))
groups = np.load(os.path.join(folder, "cov", "groups.npy"))
assert np.allclose(groups, E, rtol=1e-6, atol=0), "the library is on the SDF's groups"
# The range of the BOXER file's own 30 groups.
run(COVTOOL, "export", BOXER, "-o", os.path.join(folder, "boxer"))
lanl30 = np.load(os.path.join(folder, "boxer", "groups.npy"))


def covariance(a, b):
    if (a, b) in C:
        return C[(a, b)]
    return C[(b, a)].T


def inside(lo, hi):
    """The part of each SDF group inside [lo, hi], by lethargy."""
    a, b = np.maximum(E[:-1], lo), np.minimum(E[1:], hi)
    return np.where(b > a, np.log(np.maximum(b, a) / a) / np.log(E[1:] / E[:-1]), 0.0)


def check(extra, weights):
    # The BOXER file names U-238 by its MAT only.
    # covregrid's lethargy weights, which the reference library was made with.
    out = json.loads(run(COVTOOL, "sandwich", SDF, BOXER, "--mat", "92238=9237", "--format", "json",
                         "--weight", "lethargy", *extra))
    total = 0.0
    for t in out["terms"]:
        a, b = t["a"], t["b"]
        Sa = S[(a["ZA"], a["MT"])] * weights
        Sb = S[(b["ZA"], b["MT"])] * weights
        v = Sa @ covariance(a["MT"], b["MT"]) @ Sb
        if (a["MT"], a["nuclide"]) != (b["MT"], b["nuclide"]):
            v *= 2
        total += v
        scale = max(abs(v), 1e-12 * abs(out["total"]["variance"]))
        assert abs(t["variance"] - v) <= 1e-12 * scale, (extra, a, b, t["variance"], v)
        d = np.copysign(np.sqrt(abs(v)), v) * 100
        assert abs(t["deviation_percent"] - d) <= 1e-12 * max(abs(d), 1e-300), (t, d)
    got = out["total"]["variance"]
    assert abs(got - total) <= 1e-12 * abs(total), (extra, got, total)
    assert abs(out["total"]["deviation_pcm"] - np.sqrt(total) * 1e5) <= 1e-12 * np.sqrt(total) * 1e5
    return out


every = check([], np.ones(len(E) - 1))
# Five blocks (MT 2, 4, 16, 18, 102); the file has no matrix of five of
# their fifteen pairs (4/16, 4/18, 4/102, 16/18, 16/102).
assert len(every["terms"]) == 10, len(every["terms"])
assert len(every["notes"]) == 5, every["notes"]
check(["--outside", "zero"], inside(lanl30[0], lanl30[-1]))
self_only = check(["--pairs", "self"], np.ones(len(E) - 1))
assert all(t["a"] == t["b"] for t in self_only["terms"])
print("sandwich agrees with numpy: %d terms, relative variance %.6e" %
      (len(every["terms"]), every["total"]["variance"]))
