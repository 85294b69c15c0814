"""What the module's tests share: covtool and covregrid run as processes,
the example files, and each test's scratch folder."""
import csv
import os
import shutil
import subprocess

import numpy as np
import pytest

COVTOOL = os.environ.get("COVTOOL", "covtool")
COVREGRID = os.environ.get("COVREGRID", "covregrid")
SOURCE = os.environ.get("COV_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")
TAPE = os.path.join(EXAMPLES, "u238-lanl30", "u238-lanl30.errorr")


def covtool(*args, status=0, cwd=None):
    done = subprocess.run([COVTOOL, *map(str, args)], capture_output=True, text=True, cwd=cwd)
    assert done.returncode == status, "covtool %s: %s" % (" ".join(map(str, args)), done.stderr)
    return done


def exported(path, folder, table="index.csv"):
    """covtool export of the file: the rows of its index (or of
    reactions.csv), under the line of the layout's version."""
    shutil.rmtree(folder, ignore_errors=True)
    covtool("export", path, "-o", folder)
    with open(os.path.join(folder, table)) as f:
        lines = f.read().splitlines()
    if lines and lines[0].startswith("covtool-export,"):
        lines = lines[1:]
    return list(csv.DictReader(lines))


def same_bits(a, b, what=""):
    a, b = np.asarray(a), np.asarray(b)
    assert a.dtype == b.dtype == np.float64, what
    assert a.shape == b.shape, "%s: %s against %s" % (what, a.shape, b.shape)
    assert a.tobytes() == b.tobytes(), what + ": values differ"


@pytest.fixture
def scratch(tmp_path):
    return tmp_path


@pytest.fixture(scope="session")
def library(tmp_path_factory):
    """A covregrid library with its case file: the natural-carbon example
    regridded onto 175 groups."""
    folder = tmp_path_factory.mktemp("library")
    shutil.copy(os.path.join(EXAMPLES, "regrid", "c12-lanl30.boxer"), folder / "cova.lib")
    with open(os.path.join(EXAMPLES, "regrid", "c12-vitj175.deck")) as deck:
        done = subprocess.run([COVREGRID], stdin=deck, capture_output=True, cwd=folder)
    assert done.returncode == 0, done.stderr
    return str(folder / "cova.new")
