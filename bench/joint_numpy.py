"""The numpy side of the joint-matrix benchmark rows (bench/run): numpy's
eigvalsh of the U-238 joint matrix and a sampler of the same size
(numpy.random.Generator.multivariate_normal, 10,000 samples), timed in one
process, the best of five.

    joint_numpy.py COVTOOL TAPE SCRATCH_DIR
"""
import csv
import os
import subprocess
import sys
import time

import numpy as np

covtool, tape, scratch = sys.argv[1:4]
out = os.path.join(scratch, "joint-export")
subprocess.run([covtool, "export", tape, "-o", out], check=True)
# The index opens with the export's version line, then the table.
lines = open(os.path.join(out, "index.csv")).read().splitlines()
rows = list(csv.DictReader(lines[1:] if lines[0].startswith("covtool-export,") else lines))
mts = sorted({int(r["MT"]) for r in rows} | {int(r["MT1"]) for r in rows})
at = {mt: k for k, mt in enumerate(mts)}
g = len(np.load(os.path.join(out, "groups.npy"))) - 1
c = np.zeros((g * len(mts),) * 2)
for r in rows:
    m = np.load(os.path.join(out, r["relcov"]))
    a, b = at[int(r["MT"])] * g, at[int(r["MT1"])] * g
    c[a:a + g, b:b + g] = m
    c[b:b + g, a:a + g] = m.T


def best(f):
    times = []
    for _ in range(5):
        t0 = time.perf_counter()
        f()
        times.append(time.perf_counter() - t0)
    return min(times)


w, v = np.linalg.eigh(c)
psd = (v * np.maximum(w, 0)) @ v.T
rng = np.random.default_rng(1)
print("numpy eigvalsh of the joint matrix (%d)       %8.3f s" % (len(c), best(lambda: np.linalg.eigvalsh(c))))
print("numpy multivariate_normal, 10000 samples      %8.3f s" %
      best(lambda: rng.multivariate_normal(np.ones(len(c)), psd, size=10000, method="eigh")))
