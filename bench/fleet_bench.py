"""The fleet summary of 64 recorder days (86,400 samples each) serially and
on a LocalCluster of 1, 2 and 4 worker processes of one thread: a markdown
table of wall time, files per second and speed-up over one worker.

Run by scripts/bench fleet (PYTHONPATH naming the built package and the
tests' day generator). The days are written once into the scratch folder
(--days-dir) and reused. Each time is the median of --runs runs on a cluster
already started, so it measures the batch and not the workers' start-up.
"""

import argparse
import os
import statistics
import sys
import time

import fleet_days
from bbkconv import fleet_runner, fleet_tasks

FILES = 64
SAMPLES = 86400
WORKER_COUNTS = (1, 2, 4)


def ensure_days(directory):
    """The days' paths, writing those not there yet."""
    os.makedirs(directory, exist_ok=True)
    paths = []
    for index in range(FILES):
        path = os.path.abspath(os.path.join(directory, "day_%02d.bbk" % index))
        if not os.path.exists(path):
            fleet_days.write_day(path, index, samples=SAMPLES)
        paths.append(path)
    return paths


def median_seconds(run, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        rows = run()
        times.append(time.perf_counter() - start)
        failed = [row for row in rows if row.get("error_type")]
        if failed:
            sys.exit("fleet_bench: %s: %s" % (failed[0]["file"], failed[0]["error"]))
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--days-dir", default="fleet_days")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    calls = [(path,) for path in ensure_days(args.days_dir)]
    function = fleet_tasks.summarize_file

    results = [("serial", "-", median_seconds(
        lambda: fleet_runner.run_serial(function, calls), args.runs))]
    from distributed import Client
    for workers in WORKER_COUNTS:
        with fleet_runner.local_cluster(workers) as cluster, Client(cluster) as client:
            fleet_runner.run_on_client(client, function, calls[:workers])  # warm the workers
            seconds = median_seconds(
                lambda: fleet_runner.run_on_client(client, function, calls), args.runs)
        results.append(("dask", workers, seconds))

    one_worker = results[1][2]
    print("| mode | workers | files | wall s | files/s | speed-up over 1 worker |")
    print("| --- | ---: | ---: | ---: | ---: | ---: |")
    for mode, workers, seconds in results:
        print("| %s | %s | %d | %.2f | %.1f | %.2fx |" % (
            mode, workers, FILES, seconds, FILES / seconds, one_worker / seconds))


if __name__ == "__main__":
    main()
