"""The Python sessions of the manual's chapter "From Python" run as they are
printed: each block marked <!-- python: NAME FILE=PATH ... --> runs in a
folder of its own holding the files named (PATH from the top of the source
tree)."""
import os
import re
import runpy
import shutil

import pytest

from conftest import SOURCE

CHAPTER = os.path.join(SOURCE, "docs", "python.md")
BLOCK = re.compile(r"<!-- python: (\S+)((?: \S+=\S+)*) -->\n```python\n(.*?)```", re.S)


def sessions():
    with open(CHAPTER) as f:
        return BLOCK.findall(f.read())


def test_the_chapter_has_sessions():
    assert [name for name, _, _ in sessions()] == ["u238", "u238-hdf5"]


@pytest.mark.parametrize("name,files,code", sessions(), ids=[s[0] for s in sessions()])
def test_session_runs_as_printed(name, files, code, scratch, monkeypatch):
    for pair in files.split():
        target, path = pair.split("=")
        shutil.copy(os.path.join(SOURCE, path), scratch / target)
    monkeypatch.chdir(scratch)
    (scratch / "session.py").write_text(code)
    runpy.run_path(str(scratch / "session.py"), run_name="__main__")
    if name == "u238":
        try:
            import matplotlib  # noqa: F401
        except ImportError:
            return
        assert (scratch / "u238-joint-correlation.png").stat().st_size > 1000
