"""Runs one task per file, serially or on Dask distributed, and gathers the
rows in the order of the files.

On Dask each file is one task of a plain top-level function, so the workers
need bbkconv importable (installed, or PYTHONPATH naming it) and read the
files by the absolute paths they are given.
"""

import logging
import os
import sys

from . import fleet_rows


class ProgressBar:
    """A text bar on stderr while files finish; silent when stderr is no
    terminal or when quiet."""

    _WIDTH = 40

    def __init__(self, total, quiet, stream=None):
        self._stream = stream or sys.stderr
        self._total = total
        self._done = 0
        self._shown = not quiet and total > 0 and self._stream.isatty()
        self._draw()

    def advance(self):
        self._done += 1
        self._draw()

    def close(self):
        if self._shown:
            self._stream.write("\r\033[K")
            self._stream.flush()

    def _draw(self):
        if not self._shown:
            return
        filled = self._done * self._WIDTH // self._total
        self._stream.write("\rfiles [%s%s] %d/%d" % ("#" * filled, "." * (self._WIDTH - filled),
                                                    self._done, self._total))
        self._stream.flush()


def run_serial(function, calls, quiet=True):
    """Each call's rows, in order, computed here one after another."""
    bar = ProgressBar(len(calls), quiet)
    results = []
    try:
        for args in calls:
            results.append(function(*args))
            bar.advance()
    finally:
        bar.close()
    return [row for rows in results for row in rows]


def run_distributed(function, calls, scheduler=None, workers=None, quiet=True):
    """Each call's rows, in order, from one Dask task per call: on the cluster
    at scheduler, or on a LocalCluster of worker processes of one thread."""
    from distributed import Client

    if scheduler:
        with Client(scheduler) as client:
            return run_on_client(client, function, calls, quiet)
    with local_cluster(workers) as cluster:
        with Client(cluster) as client:
            return run_on_client(client, function, calls, quiet)


def local_cluster(workers=None):
    """A LocalCluster of worker processes of one thread each; workers
    defaults to the core count. Use it as a context manager."""
    from distributed import LocalCluster

    return LocalCluster(n_workers=workers or os.cpu_count() or 1, threads_per_worker=1,
                        processes=True, dashboard_address=None, silence_logs=logging.ERROR)


def run_on_client(client, function, calls, quiet=True):
    """Each call's rows, in order, from one task per call on client's
    cluster; a task lost with its worker gives its file an error row."""
    from distributed import as_completed

    # pure=False: two calls with equal arguments are still two files' work.
    futures = [client.submit(function, *args, pure=False) for args in calls]
    index_of = {future.key: index for index, future in enumerate(futures)}
    results = [None] * len(futures)
    bar = ProgressBar(len(futures), quiet)
    try:
        for future in as_completed(futures):
            index = index_of[future.key]
            try:
                results[index] = future.result()
            except Exception as error:  # noqa: BLE001 - a lost worker is a failed file
                results[index] = [fleet_rows.error_row(calls[index][0], error)]
            bar.advance()
    finally:
        bar.close()
    return [row for rows in results for row in rows]
