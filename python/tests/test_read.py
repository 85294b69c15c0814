"""covtools.read of every kind of file equals covtool export of it bit for
bit; its joint matrix equals the one assembled from the export; a bad file
raises FormatError with covtool's own message; files written by the module
read back as they were."""
import json
import os
import threading

import numpy as np
import pytest

import covtools
from conftest import EXAMPLES, TAPE, covtool, exported, same_bits

FILES = [
    "u238-lanl30/u238-lanl30.errorr",
    "u238-lanl30/u238-lanl30-relcov.boxer",
    "u238-lanl30/u238-lanl30-corr.boxer",
    "regrid/c12-lanl30.boxer",
    "files/fe56-6g.boxer",
    "files/fe56-6g.coverx",
    "files/fe56-6g.coverx.bin",
    "probe/coverx/cova.lib",
]
QUANTITIES = [("relcov", "relcov", "relcov_from"), ("corr", "corr", "corr_from"),
              ("row_std", "row_std", "row_std_from"), ("col_std", "column_std", "column_std_from")]


def expect_as_exported(f, path, folder):
    rows = exported(path, folder)
    # The cross sections, from the table of reactions.
    for row in exported(path, folder, "reactions.csv"):
        key = (int(row["MAT"]), int(row["MT"]))
        if row["xs"]:
            same_bits(f.cross_sections[key], np.load(os.path.join(folder, row["xs"])), str(key))
        else:
            assert key not in f.cross_sections
    same_bits(f.groups, np.load(os.path.join(folder, "groups.npy")), "groups")
    assert len(f.cases) == len(rows)
    for case, row in zip(f.cases, rows):
        assert (case.number, case.mat, case.mt, case.mat1, case.mt1) == tuple(
            int(row[k]) for k in ("case", "MAT", "MT", "MAT1", "MT1"))
        for name, column, origin in QUANTITIES:
            value = getattr(case, name)
            assert case.origin[name] == (row[origin] or "absent"), (case, name)
            if not row[column]:
                assert value is None, (case, name)
                continue
            same_bits(value, np.load(os.path.join(folder, row[column])), "%r %s" % (case, name))


@pytest.mark.parametrize("name", FILES)
def test_every_kind_reads_as_covtool_exports_it(name, scratch):
    path = os.path.join(EXAMPLES, name)
    f = covtools.read(path)
    assert f.kind == covtool("info", path).stdout.split(": ", 1)[1].split(",")[0]
    expect_as_exported(f, path, scratch / "export")


def test_a_library_with_its_case_file_and_an_hdf5_file(library, scratch):
    expect_as_exported(covtools.read(library), library, scratch / "library")
    h5 = scratch / "u238.h5"
    covtool("export", TAPE, "--format", "hdf5", "-o", h5)
    f = covtools.read(h5)
    assert f.kind == "HDF5"
    expect_as_exported(f, str(h5), scratch / "hdf5")
    tape = covtools.read(TAPE)
    assert sorted(f.cross_sections) == sorted(tape.cross_sections)
    for key, xs in tape.cross_sections.items():
        same_bits(f.cross_sections[key], xs, "cross section %s" % (key,))


def test_arrays_are_views_of_the_model():
    f = covtools.read(TAPE)
    c = f.cases[0]
    assert c.relcov.flags["C_CONTIGUOUS"] and not c.relcov.flags["OWNDATA"]
    assert not c.relcov.flags["WRITEABLE"]
    assert c.relcov.base is not None
    rel = c.relcov
    del f, c  # the arrays keep the model alive
    assert rel.shape == (30, 30) and np.isfinite(rel).all()


def test_selection_and_kind():
    f = covtools.read(TAPE, mat=9237, mt="1,2,4")
    assert {(c.mt, c.mt1) for c in f.cases} == {(1, 1), (1, 2), (1, 4), (2, 2), (2, 4), (4, 4)}
    assert [c.mt for c in covtools.read(TAPE, mt=[2]).cases] == [2]
    with pytest.raises(ValueError, match="no case of the materials and reactions selected"):
        covtools.read(TAPE, mt=9999)
    with pytest.raises(ValueError, match="kind="):
        covtools.read(TAPE, kind="absolut")
    with pytest.raises(ValueError, match="mt 1-: numbers such as"):
        covtools.read(TAPE, mt="1-")
    with pytest.raises(FileNotFoundError):
        covtools.read("no-such-file.errorr")


def test_joint_matrix_equals_the_one_assembled_from_the_export(scratch):
    f = covtools.read(TAPE)
    m = f.matrix(9237)
    rows = exported(TAPE, scratch / "export")
    mts = sorted({int(r["MT"]) for r in rows} | {int(r["MT1"]) for r in rows})
    G = len(f.groups) - 1
    assert m.reactions == mts and m.groups == G
    at = {mt: k * G for k, mt in enumerate(mts)}
    C = np.zeros((len(mts) * G,) * 2)
    for r in rows:
        block = np.load(os.path.join(scratch / "export", r["relcov"]))
        i, j = at[int(r["MT"])], at[int(r["MT1"])]
        if i == j:
            block = (block + block.T) / 2  # a self-covariance as its symmetric average
        C[i:i + G, j:j + G] = block
        C[j:j + G, i:i + G] = block.T
    assert np.array_equal(np.asarray(m.values), C)
    assert np.array_equal(np.asarray(m), C)
    index = m.index
    assert list(index.dtype.names) == ["mat", "mt", "group", "lower_ev", "upper_ev"]
    assert (index["mt"] == np.repeat(mts, G)).all()
    assert (index["group"] == np.tile(np.arange(1, G + 1), len(mts))).all()
    assert (index["lower_ev"] == np.tile(f.groups[:-1], len(mts))).all()
    assert (index["upper_ev"] == np.tile(f.groups[1:], len(mts))).all()
    # The eigenvalues covtool check reports.
    report = json.loads(covtool("check", TAPE, "--format", "json").stdout)["materials"][0]
    w = np.linalg.eigvalsh(C)
    assert abs(w[0] - report["smallest"]) < 1e-12 and abs(w[-1] - report["largest"]) < 1e-12


def test_a_bad_file_raises_format_error_with_covtools_message(scratch):
    bad = scratch / "bad.coverx"
    text = open(os.path.join(EXAMPLES, "files", "fe56-6g.coverx")).read()
    bad.write_text(text.replace("0.2000E+08", "0.2x00E+08", 1))
    printed = covtool("info", "bad.coverx", status=2, cwd=scratch).stderr.strip()
    with pytest.raises(covtools.FormatError) as raised:
        covtools.read("bad.coverx") if os.chdir(scratch) is None else None
    e = raised.value
    assert str(e) == printed
    assert (e.file, e.record, e.column) == ("bad.coverx", 5, 5)
    damaged = scratch / "damaged.h5"
    damaged.write_bytes(b"\x89HDF\r\n\x1a\n" + bytes(100))
    with pytest.raises(covtools.FormatError, match="not an HDF5 file that can be read"):
        covtools.read(damaged)


def test_round_trips(scratch):
    tape = covtools.read(TAPE)
    repairs = covtools.write(tape, scratch / "u238.h5", factor="eigen", repair="clip")
    assert len(repairs) == 1 and repairs[0].startswith("the joint matrix of MAT 9237 repaired (clip)")
    back = covtools.read(scratch / "u238.h5")
    for a, b in zip(tape.cases, back.cases):
        for name, _, _ in QUANTITIES:
            same_bits(getattr(b, name), getattr(a, name), "%r %s" % (a, name))
    binary = covtools.read(os.path.join(EXAMPLES, "files", "fe56-6g.coverx.bin"))
    covtools.write(binary, scratch / "again.coverx.bin")
    again = covtools.read(scratch / "again.coverx.bin")
    for a, b in zip(binary.cases, again.cases):
        same_bits(b.relcov, a.relcov, repr(a))
    covtools.write(tape, scratch / "npy", kind="npy")
    expect_as_exported(tape, TAPE, scratch / "export")
    assert sorted(os.listdir(scratch / "npy")) == sorted(os.listdir(scratch / "export"))
    with pytest.raises(ValueError, match="kind= names what to write"):
        covtools.write(tape, scratch / "out.txt")
    with pytest.raises(ValueError, match="repair= names the repair"):
        covtools.write(tape, scratch / "u.h5", repair="higham")


def test_two_files_at_once_in_threads():
    paths = [TAPE, os.path.join(EXAMPLES, "u238-lanl30", "u238-lanl30-relcov.boxer")] * 3
    alone = [covtools.check(p)["materials"][0]["smallest"] for p in paths]
    found = [None] * len(paths)

    def run(k):
        found[k] = covtools.check(covtools.read(paths[k]))["materials"][0]["smallest"]

    threads = [threading.Thread(target=run, args=(k,)) for k in range(len(paths))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert found == alone


def test_a_case_is_loaded_once_while_it_is_held():
    f = covtools.read(TAPE)
    first = f.cases[0].relcov
    again = f.cases[0].relcov
    assert again is not first and again.__array_interface__["data"] == first.__array_interface__["data"]
