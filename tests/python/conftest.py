"""Fixtures of the package's tests: the reference program's day and the
generated day."""

import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))

import bbkconv  # noqa: E402
import day_generator  # noqa: E402


def reference_program():
    program = os.environ.get("BBKCONV_REFERENCE_DAY")
    if not program:
        pytest.skip("BBKCONV_REFERENCE_DAY names no reference program")
    return program


@pytest.fixture(scope="session")
def reference_day(tmp_path_factory):
    """The path of the day the C writer wrote (tests/python/reference_day.cc)."""
    path = str(tmp_path_factory.mktemp("reference") / "reference.bbk")
    subprocess.run([reference_program(), "write", path], check=True)
    return path


@pytest.fixture(scope="session")
def generated_day(tmp_path_factory):
    """The path of the generated day, written through bbkconv.write."""
    path = str(tmp_path_factory.mktemp("generated") / "generated.bbk")
    bbkconv.write(path, status=day_generator.status_day(), alarms=day_generator.alarms_day(),
                  obd=day_generator.obd_day(), header=day_generator.HEADER)
    return path
