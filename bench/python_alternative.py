"""The Python alternative to a C read: gzip and python3-bson's decoder.

   python_alternative.py PATH OFFSET LENGTH RUNS

Inflates the LENGTH bytes at OFFSET of the file at PATH, decodes the stream
document and touches every field of every record of its "bson" array, RUNS
times, and prints the median wall and CPU milliseconds."""
import gzip
import statistics
import sys
import time

import bson


def read_once(path, offset, length):
    with open(path, "rb") as f:
        f.seek(offset)
        member = f.read(length)
    document = bson.decode(gzip.decompress(member))
    touched = 0
    for record in document.get("bson", []):
        for value in record.values():
            touched += value is not None
    return touched


def main():
    path, offset, length, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    walls, cpus = [], []
    for _ in range(runs):
        wall, cpu = time.perf_counter(), time.process_time()
        read_once(path, offset, length)
        walls.append((time.perf_counter() - wall) * 1e3)
        cpus.append((time.process_time() - cpu) * 1e3)
    print(f"{statistics.median(walls):.1f} {statistics.median(cpus):.1f}")


if __name__ == "__main__":
    main()
