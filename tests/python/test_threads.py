"""The GIL is released during the library's work: another thread runs Python
while one is inside a C call, and threads sharing a file agree."""

import sys
import threading
import time

import pandas as pd

import bbkconv


def test_another_thread_runs_while_one_reads(generated_day):
    day = bbkconv.open(generated_day)
    counter = [0]
    seen = {}
    done = threading.Event()

    def reader():
        before = counter[0]
        # Calls into the extension (the cursor and the arrays' filling) until
        # the main thread has run during one: a single read may end before
        # the other thread is scheduled, yet with the GIL held it never runs.
        for _ in range(200):
            day._native.records(1, None, [])
            if counter[0] != before:
                break
        seen["progress"] = counter[0] - before
        done.set()

    # With a switch interval this long, the interpreter never takes the GIL
    # from a thread: the main thread counts only while the reader gives the
    # GIL up, and sleep(0) hands it back at once.
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        thread = threading.Thread(target=reader)
        thread.start()
        while not done.is_set():
            counter[0] += 1
            time.sleep(0)
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    assert seen["progress"] > 0


def test_threads_reading_one_file_agree(generated_day):
    day = bbkconv.open(generated_day)
    expected = day.status()
    results = [None] * 4

    def read(index):
        results[index] = (day.status(), day.trips())

    threads = [threading.Thread(target=read, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for status, trips in results:
        pd.testing.assert_frame_equal(status, expected)
        assert len(trips) == 2
