"""The Python alternative to a C read or write: gzip and python3-bson.

   python_alternative.py PATH OFFSET LENGTH RUNS
   python_alternative.py write PATH OFFSET LENGTH RUNS OUT

Inflates the LENGTH bytes at OFFSET of the file at PATH, decodes the stream
document and touches every field of every record of its "bson" array, RUNS
times, and prints the median wall and CPU milliseconds. With "write", the
stream document is decoded once beforehand, and what is timed is encoding it
again and writing it as a gzip member at zlib's default level to OUT; the
size of OUT follows the two medians."""
import gzip
import statistics
import sys
import time

import bson


def read_once(path, offset, length):
    member = read_member(path, offset, length)
    document = bson.decode(gzip.decompress(member))
    touched = 0
    for record in document.get("bson", []):
        for value in record.values():
            touched += value is not None
    return touched


def read_member(path, offset, length):
    with open(path, "rb") as f:
        f.seek(offset)
        return f.read(length)


def write_once(document, out):
    member = gzip.compress(bson.encode(document), compresslevel=6)
    with open(out, "wb") as f:
        f.write(member)
    return len(member)


def medians(runs, work):
    walls, cpus = [], []
    result = None
    for _ in range(runs):
        wall, cpu = time.perf_counter(), time.process_time()
        result = work()
        walls.append((time.perf_counter() - wall) * 1e3)
        cpus.append((time.process_time() - cpu) * 1e3)
    return statistics.median(walls), statistics.median(cpus), result


def main():
    if sys.argv[1] == "write":
        path, offset, length, runs, out = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(
            sys.argv[5]), sys.argv[6]
        document = bson.decode(gzip.decompress(read_member(path, offset, length)))
        wall, cpu, size = medians(runs, lambda: write_once(document, out))
        print(f"{wall:.1f} {cpu:.1f} {size}")
        return
    path, offset, length, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    wall, cpu, _ = medians(runs, lambda: read_once(path, offset, length))
    print(f"{wall:.1f} {cpu:.1f}")


if __name__ == "__main__":
    main()
