"""Runs the module's pytest tests on the module of the build tree.

    run.py MODULE_DIR COVTOOL COVREGRID SOURCE_DIR SCRATCH_DIR

Exits with 77 (the test's SKIP_RETURN_CODE) where pytest or numpy is not
installed for this interpreter (Debian python3-pytest, python3-numpy).
"""
import os
import sys

try:
    import numpy  # noqa: F401
    import pytest
except ImportError as missing:
    print("skipped: %s is not installed for %s (Debian python3-pytest, python3-numpy)"
          % (missing.name, sys.executable))
    sys.exit(77)

module_dir, covtool, covregrid, source, scratch = sys.argv[1:6]
sys.path.insert(0, module_dir)
os.environ.update(COVTOOL=covtool, COVREGRID=covregrid, COV_SOURCE=source, COV_SCRATCH=scratch)
os.makedirs(scratch, exist_ok=True)
sys.exit(pytest.main([os.path.dirname(os.path.abspath(__file__)), "-q", "-p", "no:cacheprovider",
                      "--rootdir", scratch]))
