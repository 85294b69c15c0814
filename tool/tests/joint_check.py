"""covtool check, fix and sample against independent references.

The joint matrix of the bundled U-238 ERRORR tape is assembled here from
covtool export's .npy files (reactions in MT order, groups in increasing
energy, a missing pair zero) and decomposed by numpy; the nearest correlation
matrices of MT 2 and MT 4 come from R's Matrix::nearPD (Debian r-cran-matrix)
or, without R, from the alternating projections written out below; the
samples are held against the matrix within the statistical error.

    joint_check.py COVTOOL SOURCE_DIR SCRATCH_DIR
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
    print("skipped: numpy is not installed for " + sys.executable + " (Debian python3-numpy)")
    sys.exit(77)

COVTOOL, SOURCE, SCRATCH = sys.argv[1:4]
TAPE = os.path.join(SOURCE, "examples", "u238-lanl30", "u238-lanl30.errorr")
FAILURES = []


def run(*args, status=0):
    r = subprocess.run([COVTOOL, *args], capture_output=True, text=True)
    if r.returncode != status:
        sys.exit("covtool %s: status %d, not %d\n%s" % (" ".join(args), r.returncode, status,
                                                         r.stderr))
    return r.stdout


def expect(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAILED: " + what)


def folder(name):
    path = os.path.join(SCRATCH, "joint_check", name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def joint_from_export(*selection):
    """The joint relative covariance matrix of the exported cases, assembled by hand."""
    out = folder("export")
    run("export", TAPE, "-o", out, *selection)
    lines = open(os.path.join(out, "index.csv")).read().splitlines()
    assert lines[0] == "covtool-export,2", lines[0]
    rows = list(csv.DictReader(lines[1:]))
    mts = sorted({int(r["MT"]) for r in rows} | {int(r["MT1"]) for r in rows})
    at = {mt: k for k, mt in enumerate(mts)}
    g = len(np.load(os.path.join(out, "groups.npy"))) - 1
    c = np.zeros((g * len(mts), g * len(mts)))
    for r in rows:
        m = np.load(os.path.join(out, r["relcov"]))
        a, b = at[int(r["MT"])] * g, at[int(r["MT1"])] * g
        c[a:a + g, b:b + g] = m
        c[b:b + g, a:a + g] = m.T
    return c


def check_against_eigvalsh():
    c = joint_from_export()
    report = json.loads(run("check", TAPE, "--format", "json"))["materials"][0]
    w = np.linalg.eigvalsh(c)
    tol = report["inertia"]["tolerance"]
    inertia = {"positive": int((w > tol).sum()), "negative": int((w < -tol).sum()),
               "zero": int((abs(w) <= tol).sum())}
    for k, v in inertia.items():
        expect(report["inertia"][k] == v, "check: %s %d, numpy %d" % (k, report["inertia"][k], v))
    for k, v in (("smallest", w[0]), ("largest", w[-1])):
        expect(abs(report[k] - v) <= 1e-10 * abs(w[-1]), "check: %s %r, numpy %r" % (k, report[k], v))
    expect(report["order"] == 1080, "check: order %d" % report["order"])
    return c


def check_clip(c):
    out = folder("clip")
    run("fix", TAPE, "--method", "clip", "-o", out + ".errorr", "--matrix", out + ".npy")
    got = np.load(out + ".npy")
    w, v = np.linalg.eigh(c)
    want = (v * np.maximum(w, 0)) @ v.T
    diff = abs(got - want).max()
    expect(diff <= 1e-12, "clip: %g from V max(L, 0) V^T" % diff)


def nearest_correlation_numpy(a, tol):
    """Higham (2002): alternating projections with Dykstra's correction, as R's nearPD."""
    x, ds = a.copy(), np.zeros_like(a)
    for _ in range(100000):
        y = x
        r = y - ds
        d, q = np.linalg.eigh(r)
        x = (q * np.maximum(d, 0)) @ q.T
        ds = x - r
        np.fill_diagonal(x, 1)
        if abs(y - x).sum(1).max() / abs(y).sum(1).max() <= tol:
            break
    return x


def nearest_correlation_r(a):
    rscript = shutil.which("Rscript")
    if rscript is None:
        return None
    given, taken = folder("r-in.bin"), folder("r-out.bin")
    a.astype("<f8").T.tofile(given)
    program = ("suppressMessages(library(Matrix)); n <- %d; "
               "x <- matrix(readBin('%s', 'double', n * n, size = 8, endian = 'little'), n); "
               "r <- nearPD(x, corr = TRUE, doDykstra = TRUE, eig.tol = 0, conv.tol = 1e-13, "
               "maxit = 100000L, do2eigen = FALSE, base.matrix = TRUE); "
               "writeBin(as.vector(r$mat), '%s', size = 8, endian = 'little')"
               % (len(a), given, taken))
    r = subprocess.run([rscript, "-e", program], capture_output=True, text=True)
    if r.returncode != 0:
        print("R's Matrix::nearPD did not run (%s); the numpy reference is used" % r.stderr.strip())
        return None
    return np.fromfile(taken, "<f8").reshape(len(a), len(a)).T


def check_higham():
    for mt in ("2", "4"):
        c = joint_from_export("--mt", mt)
        keep = np.diag(c) > 0
        s = np.sqrt(np.diag(c)[keep])
        a = c[keep][:, keep] / np.outer(s, s)
        want = nearest_correlation_r(a)
        source = "R nearPD"
        if want is None:
            want, source = nearest_correlation_numpy(a, 1e-13), "numpy"
        out = folder("higham" + mt)
        run("fix", TAPE, "--mt", mt, "--method", "higham", "--tolerance", "1e-13", "-o",
            out + ".errorr", "--matrix", out + ".npy")
        got = np.load(out + ".npy")
        expect(np.array_equal(np.diag(got), np.diag(c)), "higham MT %s: a variance changed" % mt)
        diff = abs(got[keep][:, keep] / np.outer(s, s) - want).max()
        expect(diff <= 1e-8, "higham MT %s: %g from %s" % (mt, diff, source))
        print("higham MT %s: %.1e from %s" % (mt, diff, source))


def samples(*args):
    out = folder("samples")
    run("sample", TAPE, *args, "-o", out)
    return np.load(os.path.join(out, "samples.npy"))


def check_sampling():
    # MT 16 and 17 are positive semi-definite; N = 100,000. The sample mean of
    # a row has the standard error sqrt(C_ii / N), the sample covariance
    # C_ij that of sqrt((C_ii C_jj + C_ij^2) / N) (normal factors): all
    # within 5 of them.
    c = joint_from_export("--mt", "16,17")
    n = 100000
    x = samples("--mt", "16,17", "-n", str(n), "--seed", "2024")
    expect(x.shape == (n, len(c)), "sample: shape %s" % (x.shape,))
    mean_error = abs(x.mean(0) - 1) / np.sqrt(np.maximum(np.diag(c), 1e-300) / n)
    expect(mean_error.max() <= 5, "sample: mean off by %.1f standard errors" % mean_error.max())
    d = np.diag(c)
    cov_error = abs(np.cov(x, rowvar=False) - c) / np.sqrt((np.outer(d, d) + c * c) / n + 1e-300)
    expect(cov_error.max() <= 5, "sample: covariance off by %.1f standard errors" % cov_error.max())
    zero = d == 0
    expect((x[:, zero] == 1).all(), "sample: a group without variance is not exactly 1")

    few = samples("--mt", "16,17", "-n", "100", "--seed", "5")
    many = samples("--mt", "16,17", "-n", "10000", "--seed", "5")
    expect(np.array_equal(few, many[:100]), "sample: the first 100 of 10,000 differ from 100")
    for lhs in ((), ("--lhs",)):
        one = samples("--mt", "2,4", "-n", "3000", "--seed", "9", "--jobs", "1", *lhs,
                      "--repair", "higham")
        eight = samples("--mt", "2,4", "-n", "3000", "--seed", "9", "--jobs", "8", *lhs,
                        "--repair", "higham")
        expect(np.array_equal(one, eight), "sample %s: --jobs 1 and 8 differ" % " ".join(lhs))
    zero_a = samples("--mt", "16", "-n", "50", "--seed", "0")
    zero_b = samples("--mt", "16", "-n", "50", "--seed", "0")
    other = samples("--mt", "16", "-n", "50", "--seed", "1")
    expect(np.array_equal(zero_a, zero_b), "sample: seed 0 twice differs")
    expect(not np.array_equal(zero_a, other), "sample: seeds 0 and 1 give the same samples")

    # Lognormal factors: mean 1 and covariance C, each within 5 standard
    # errors of the sample; the sample covariance's from the fourth moments,
    # Var(d_i d_j) = E[d_i^2 d_j^2] - E[d_i d_j]^2 (d the deviations).
    y = samples("--mt", "16,17", "-n", str(n), "--seed", "3", "--distribution", "lognormal")
    err = abs(y.mean(0) - 1) / np.maximum(y.std(0) / np.sqrt(n), 1e-300)
    expect(err[~zero].max() <= 5, "lognormal: mean off by %.1f standard errors" % err.max())
    dev = y - y.mean(0)
    cov = dev.T @ dev / (n - 1)
    fourth = (dev * dev).T @ (dev * dev) / n
    cov_error = abs(cov - c) / np.sqrt(np.maximum(fourth - cov * cov, 0) / n + 1e-300)
    expect(cov_error.max() <= 5,
           "lognormal: covariance off by %.1f standard errors" % cov_error.max())


c = check_against_eigvalsh()
check_clip(c)
check_higham()
check_sampling()
if FAILURES:
    sys.exit("%d failed" % len(FAILURES))
print("check, fix and sample agree with numpy and R")
