"""groups, regrid, check and sample equal covtool's commands on the same
files; help(covtools) says what the module does."""
import json
import os
import pydoc

import numpy as np
import pytest

import covtools
from conftest import TAPE, covtool, exported, same_bits


def test_groups_equal_covtool_groups(scratch):
    for name in ("ECCO-33", "vitamin-j-175", "XMAS_172"):
        covtool("groups", name, "--format", "npy", "-o", scratch / "g.npy")
        same_bits(covtools.groups(name), np.load(scratch / "g.npy"), name)
    listed = covtools.groups()
    assert ("LANL-30", 30, "NJOY2016 ign 3") in listed and len(listed) > 50
    with pytest.raises(ValueError, match="the closest: SCALE-252"):
        covtools.groups("scale-252x")


def test_regrid_equals_covtool_regrid(scratch):
    covtool("regrid", TAPE, "--groups", "ECCO-33", "--mt", "1,2,18", "--to", "coverx-binary",
            "-o", scratch / "ecco.bin")
    regridded = covtools.regrid(covtools.read(TAPE, mt=[1, 2, 18]), "ECCO-33")
    covtools.write(regridded, scratch / "mine.bin", kind="coverx-binary")
    assert exported(scratch / "mine.bin", scratch / "a") == exported(scratch / "ecco.bin", scratch / "b")
    for name in os.listdir(scratch / "a"):
        assert (scratch / "a" / name).read_bytes() == (scratch / "b" / name).read_bytes(), name
    # A structure from 0 eV has no lethargy in its lowest group.
    from_zero = next(name for name, _, _ in covtools.groups() if covtools.groups(name)[0] == 0)
    with pytest.raises(ValueError, match="give lowest=E to replace it"):
        covtools.regrid(TAPE, from_zero)
    assert covtools.regrid(TAPE, from_zero, lowest=1e-5).groups[0] == np.float32(1e-5)
    with pytest.raises(ValueError, match="must increase"):
        covtools.regrid(TAPE, [1.0, 0.5, 2e7])


def test_check_equals_covtool_check_json():
    assert covtools.check(TAPE) == json.loads(covtool("check", TAPE, "--format", "json").stdout)
    selected = covtools.check(covtools.read(TAPE), mt=[16, 17])
    assert selected == json.loads(covtool("check", TAPE, "--mt", "16,17", "--format", "json").stdout)
    assert selected["materials"][0]["semi_definite_within_rounding"]


def test_sample_equals_covtool_sample(scratch):
    covtool("sample", TAPE, "-n", 200, "--seed", 0, "--repair", "higham", "--mt", "2,4",
            "--lhs", "-o", scratch / "s")
    s = covtools.sample(covtools.read(TAPE), 200, 0, repair="higham", mt="2,4", lhs=True, jobs=2)
    same_bits(s.values, np.load(scratch / "s" / "samples.npy"), "samples")
    same_bits(s.factor, np.load(scratch / "s" / "factor.npy"), "factor")
    same_bits(s.eigenvalues, np.load(scratch / "s" / "eigenvalues.npy"), "eigenvalues")
    record = json.load(open(scratch / "s" / "sampling.json"))
    assert {**s.record, "jobs": 0} == {**record, "jobs": 0}
    assert (s.index["mt"] == np.repeat([2, 4], 30)).all()
    assert s.repairs and s.repairs[0].startswith("the joint matrix repaired (higham)")
    with pytest.raises(ValueError, match="covtool check shows where"):
        covtools.sample(TAPE, 10, 1)
    with pytest.raises(ValueError, match="seed="):
        covtools.sample(TAPE, 10, -1)
    with pytest.raises(ValueError, match="n=0"):
        covtools.sample(TAPE, 0, 1)


def test_help_says_what_the_module_does():
    text = pydoc.render_doc(covtools, renderer=pydoc.plaintext)
    for word in ("read(path", "FormatError", "JointMatrix", "matrix(mat=None)", "regrid(file",
                 "sample(file", "check(file", "write(file", "groups(name", "increasing energy"):
        assert word in text, word
