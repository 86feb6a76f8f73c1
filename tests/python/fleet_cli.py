"""python3 -m bbkconv.fleet run as a user runs it: serially, on a local
cluster and on a cluster of separate scheduler and worker processes, over a
directory of generated days with one damaged file.

Run by ctest as its own test (PYTHONPATH naming the built package); exits
77, a skip, when Dask distributed is not installed.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

FILES = 20
SAMPLES = 3 * 3600
DAMAGED = "vehicle_07.bbk"
ALARM_OVER_SPEED = "alarm_over speed"

if __name__ == "__main__":
    try:
        import distributed  # noqa: F401
        import pytest
    except ImportError as missing:
        print("skipped: %s" % missing)
        sys.exit(77)
    sys.exit(pytest.main([__file__, "-q", "-p", "no:cacheprovider"] + sys.argv[1:]))

import pandas as pd  # noqa: E402
import pytest  # noqa: E402

import fleet_days  # noqa: E402


@pytest.fixture(scope="module")
def fleet_dir():
    directory = tempfile.mkdtemp(prefix="fleet_test_")
    try:
        for index in range(FILES):
            fleet_days.write_day(os.path.join(directory, "vehicle_%02d.bbk" % index), index,
                                 samples=SAMPLES)
        with open(os.path.join(directory, DAMAGED), "r+b") as damaged:
            damaged.write(b"\xff" * 32)
        yield directory
    finally:
        shutil.rmtree(directory)


def run_fleet(*arguments):
    """The command's exit code and standard error."""
    done = subprocess.run([sys.executable, "-m", "bbkconv.fleet", *arguments, "--quiet"],
                          capture_output=True, text=True, timeout=120, check=False)
    return done.returncode, done.stderr


def summarize(fleet_dir, out_dir, name, *where):
    output = os.path.join(out_dir, name)
    code, stderr = run_fleet("summarize", fleet_dir, "-o", output, *where)
    return code, stderr, pd.read_csv(output)


@pytest.fixture(scope="module")
def serial_table(fleet_dir, tmp_path_factory):
    code, stderr, table = summarize(fleet_dir, tmp_path_factory.mktemp("serial"), "s.csv",
                                    "--serial")
    assert code == 3, stderr
    return table


def test_serial_table_has_a_row_per_day_and_the_damaged_file_as_failed(serial_table, fleet_dir):
    assert len(serial_table) == FILES
    failed = serial_table[serial_table["error_type"].notna()]
    assert list(failed["file"]) == [os.path.join(fleet_dir, DAMAGED)]
    assert failed["error"].iloc[0]
    assert failed["date"].isna().all() and failed["records"].isna().all()

    good = serial_table[serial_table["error_type"].isna()]
    assert (good["date"] == "2026-12-22").all()
    assert (good["records"] == SAMPLES).all()
    assert sorted(good["vehicle"]) == ["VEH%03d" % i for i in range(FILES) if i != 7]
    spent = good[["driving_s", "idle_s", "parked_s", "no_data_s"]].sum(axis=1)
    assert (spent == 86400).all()
    assert (good["distance_km"] > 0).all() and (good["max_speed_kmh"] >= 54).all()
    # The generator's over-speed alarms, every two hours from 00:33:20, and
    # its one alarm of type 2 per file: one column per type name.
    assert (good[ALARM_OVER_SPEED] == len(range(2000, SAMPLES, 7200))).all()
    assert (good["alarm_type 2"] == 1).all()


def test_local_cluster_gives_the_serial_table(serial_table, fleet_dir, tmp_path):
    code, stderr, table = summarize(fleet_dir, tmp_path, "local.csv", "--workers", "2")
    assert code == 3
    assert "%s: " % os.path.join(fleet_dir, DAMAGED) in stderr
    pd.testing.assert_frame_equal(table, serial_table)


def _scheduler_address(scheduler_file, processes):
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        for process in processes:
            assert process.poll() is None, "a cluster process ended early"
        if os.path.exists(scheduler_file):
            try:
                with open(scheduler_file, encoding="utf-8") as info:
                    return json.load(info)["address"]
            except ValueError:
                pass  # written in part so far
        time.sleep(0.1)
    raise AssertionError("the scheduler wrote no scheduler file")


@pytest.fixture
def cluster(tmp_path):
    """A scheduler on a port of its choosing and two workers, each its own
    process on 127.0.0.1, all in another directory than the files'."""
    scheduler_file = str(tmp_path / "scheduler.json")
    common = ["--no-dashboard"]
    processes = []
    try:
        processes.append(subprocess.Popen(
            [sys.executable, "-m", "dask", "scheduler", "--host", "127.0.0.1", "--port", "0",
             "--scheduler-file", scheduler_file, *common],
            cwd=tmp_path, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        address = _scheduler_address(scheduler_file, processes)
        for _ in range(2):
            processes.append(subprocess.Popen(
                [sys.executable, "-m", "dask", "worker", address, "--host", "127.0.0.1", "--nthreads", "1",
                 "--nworkers", "1", "--local-directory", str(tmp_path), *common],
                cwd=tmp_path, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        from distributed import Client
        with Client(address, timeout=30) as client:
            client.wait_for_workers(2, timeout=60)
        yield address
    finally:
        for process in reversed(processes):
            process.kill()
            process.wait()


def test_running_cluster_gives_the_serial_table(serial_table, fleet_dir, tmp_path, cluster):
    # Relative inputs: the workers, elsewhere, read the files by the
    # absolute paths the command submits.
    output = str(tmp_path / "cluster.csv")
    relative = os.path.relpath(fleet_dir)
    code, stderr = run_fleet("summarize", relative, "-o", output, "--scheduler", cluster)
    assert code == 3, stderr
    pd.testing.assert_frame_equal(pd.read_csv(output), serial_table)


def test_trips_and_geojson_per_file(fleet_dir, tmp_path):
    trips_csv = str(tmp_path / "trips.csv")
    code, _ = run_fleet("trips", os.path.join(fleet_dir, "*.bbk"), "-o", trips_csv, "--serial")
    assert code == 3
    trips = pd.read_csv(trips_csv)
    good = trips[trips["error_type"].isna()]
    assert good["file"].nunique() == FILES - 1
    assert (good["distance_m"] > 0).all()

    outdir = str(tmp_path / "geojson")
    code, _ = run_fleet("export", "geojson", fleet_dir, "-o", outdir, "--workers", "2")
    assert code == 3
    written = sorted(os.listdir(outdir))
    assert len(written) == FILES - 1 and DAMAGED.replace(".bbk", ".geojson") not in written
    with open(os.path.join(outdir, written[0]), encoding="utf-8") as geojson:
        assert json.load(geojson)["type"] == "FeatureCollection"


@pytest.mark.parametrize("arguments, expected", [
    (["summarize", "{damaged}", "-o", "{out}", "--serial"], 1),
    (["summarize", "{fleet}/vehicle_01.bbk", "-o", "{out}", "--serial"], 0),
    (["summarize", "{fleet}/no_such_*.bbk", "-o", "{out}", "--serial"], 2),
    (["summarize", "{fleet}", "-o", "{out}", "--serial", "--workers", "2"], 2),
    (["summarize", "{fleet}", "--serial"], 2),
])
def test_exit_codes(fleet_dir, tmp_path, arguments, expected):
    names = {"damaged": os.path.join(fleet_dir, DAMAGED), "fleet": fleet_dir,
             "out": str(tmp_path / "out.csv")}
    code, stderr = run_fleet(*[argument.format(**names) for argument in arguments])
    assert code == expected, stderr
