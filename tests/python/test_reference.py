"""The DataFrames equal what the C API reads, field by field, on the day the
C writer wrote: reference_day.cc dumps the records through the cursors."""

import io
import subprocess

import numpy as np
import pandas as pd
import pytest

import bbkconv
from conftest import reference_program


def dump(path, family):
    text = subprocess.run([reference_program(), "dump", path, family], check=True,
                          stdout=subprocess.PIPE).stdout.decode("utf-8")
    return pd.read_csv(io.StringIO(text), sep="\t", dtype=str, keep_default_na=False)


def assert_column_equal(name, actual, expected):
    if np.issubdtype(actual.dtype, np.datetime64):
        expected_values = pd.to_datetime(expected).to_numpy()
    elif actual.dtype == object:
        expected_values = expected.to_numpy()
    elif actual.dtype == bool:
        expected_values = expected.astype(int).to_numpy() != 0
    else:
        expected_values = expected.astype(actual.dtype).to_numpy()
    mismatch = np.flatnonzero(actual.to_numpy() != expected_values)
    assert mismatch.size == 0, "%s differs first at row %d: %r, C API %r" % (
        name, mismatch[0], actual.iloc[mismatch[0]], expected.iloc[mismatch[0]])


@pytest.mark.parametrize("family", ["status", "alarms", "obd"])
def test_records_equal_c_api(reference_day, family):
    table = getattr(bbkconv.open(reference_day), family)()
    expected = dump(reference_day, family)
    assert list(table.columns) == list(expected.columns)
    assert len(table) == len(expected) > 0
    for name in expected.columns:
        assert_column_equal(name, table[name], expected[name])


def test_status_dtypes_are_typed(reference_day):
    table = bbkconv.open(reference_day).status()
    assert table["time"].dtype == np.dtype("datetime64[ns]")
    assert table["position_valid"].dtype == bool and table["bus_valid"].dtype == bool
    assert table["latitude"].dtype == np.float64
    assert table["alarm_bits"].dtype == np.uint32
    assert table["bus_odometer"].dtype == np.uint32


def test_trips_equal_c_api(reference_day):
    trips = bbkconv.open(reference_day).trips()
    expected = dump(reference_day, "trips")
    assert len(trips) == len(expected) > 0
    for when in ("start", "end"):
        keys = pd.to_datetime(expected[when + "_key_s"].astype(np.int64), unit="s")
        assert (trips[when + "_time"].to_numpy() == keys.to_numpy()).all()
    for name in ("distance_m", "duration_s", "idle_s", "max_speed_kmh", "avg_speed_kmh",
                 "first_sample", "last_sample"):
        assert_column_equal(name, trips[name], expected[name])


def test_time_ranges_admit_their_records(reference_day):
    day = bbkconv.open(reference_day)
    everything = day.status()
    key = (everything["time"].dt.hour * 10000 + everything["time"].dt.minute * 100 +
           everything["time"].dt.second)
    ranges = [(71000, 71459), (74500, 75000)]
    admitted = day.status(ranges=ranges)
    inside = np.zeros(len(everything), dtype=bool)
    for start, end in ranges:
        inside |= (key >= start) & (key <= end)
    assert len(admitted) == inside.sum() > 0
    assert (admitted["time"].to_numpy() == everything["time"][inside].to_numpy()).all()
