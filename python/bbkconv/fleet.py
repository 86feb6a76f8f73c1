"""python3 -m bbkconv.fleet: a fleet of files summarised, one task per file,
on Dask distributed (a LocalCluster here, or a running cluster) or serially.

  summarize DIR_OR_GLOB... -o summary.csv   a row per file and day
  trips DIR_OR_GLOB... -o trips.csv         a row per trip
  export geojson DIR_OR_GLOB... -o OUTDIR   a .geojson per file

A file that fails is a row with error_type and error and is named on stderr.
Exit code 0 when every file was read, 3 when some failed, 1 when all failed,
2 on a usage error. The workers of a cluster need bbkconv importable and read
the files by absolute path.
"""

import argparse
import glob
import os
import sys

from . import fleet_runner, fleet_table, fleet_tasks

EXIT_OK = 0
EXIT_ALL_FAILED = 1
EXIT_USAGE = 2
EXIT_PARTIAL = 3

FILE_SUFFIX = ".bbk"


def _parser():
    common = argparse.ArgumentParser(add_help=False)
    common.add_argument("inputs", nargs="+", metavar="DIR_OR_GLOB",
                        help="a file, a directory (its *%s files) or a glob" % FILE_SUFFIX)
    common.add_argument("-o", "--output", required=True,
                        help="the CSV to write (- for standard output); a directory for export")
    where = common.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="tcp://HOST:PORT",
                       help="run on this running Dask cluster")
    where.add_argument("--serial", action="store_true",
                       help="run here one file after another, without Dask")
    common.add_argument("--workers", type=int, metavar="N",
                        help="worker processes of the local cluster (default: the core count)")
    common.add_argument("--quiet", action="store_true", help="no progress bar")

    parser = argparse.ArgumentParser(prog="python3 -m bbkconv.fleet", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    commands.add_parser("summarize", parents=[common], help="a row per file and day")
    commands.add_parser("trips", parents=[common], help="a row per trip")
    export = commands.add_parser("export", help="an export per file")
    formats = export.add_subparsers(dest="format", required=True)
    formats.add_parser("geojson", parents=[common], help="a .geojson per file into OUTPUT")
    return parser


def input_files(patterns):
    """The absolute paths the patterns name, sorted, each once."""
    found = set()
    for pattern in patterns:
        if os.path.isdir(pattern):
            matches = glob.glob(os.path.join(glob.escape(pattern), "*" + FILE_SUFFIX))
        elif os.path.exists(pattern):
            matches = [pattern]
        else:
            matches = glob.glob(pattern, recursive=True)
        found.update(os.path.abspath(path) for path in matches if os.path.isfile(path))
    return sorted(found)


def _export_targets(paths, outdir):
    """One .geojson name per input, unique even when two inputs share a name."""
    targets, taken = [], set()
    for path in paths:
        stem = os.path.splitext(os.path.basename(path))[0]
        name, number = stem + ".geojson", 2
        while name in taken:
            name, number = "%s_%d.geojson" % (stem, number), number + 1
        taken.add(name)
        targets.append(os.path.abspath(os.path.join(outdir, name)))
    return targets


def _plan(args, paths):
    """The task function, each task's arguments and the table builder."""
    if args.command == "summarize":
        return fleet_tasks.summarize_file, [(p,) for p in paths], fleet_table.summary_frame
    if args.command == "trips":
        return fleet_tasks.trips_file, [(p,) for p in paths], fleet_table.trips_frame
    os.makedirs(args.output, exist_ok=True)
    calls = list(zip(paths, _export_targets(paths, args.output)))
    return fleet_tasks.export_geojson_file, calls, fleet_table.export_frame


def _run(function, calls, args):
    if args.serial:
        return fleet_runner.run_serial(function, calls, quiet=args.quiet)
    return fleet_runner.run_distributed(function, calls, scheduler=args.scheduler,
                                        workers=args.workers, quiet=args.quiet)


def _write_table(frame, output):
    if output == "-":
        frame.to_csv(sys.stdout, index=False)
    else:
        frame.to_csv(output, index=False)


def _exit_code(rows, file_count):
    failed = fleet_table.failed_files(rows)
    for row in rows:
        if row.get("error_type"):
            sys.stderr.write("%s: %s: %s\n" % (row["file"], row["error_type"], row["error"]))
    if not failed:
        return EXIT_OK
    return EXIT_ALL_FAILED if len(failed) == file_count else EXIT_PARTIAL


def main(argv=None):
    parser = _parser()
    args = parser.parse_args(argv)
    if args.workers is not None and (args.workers < 1 or args.scheduler or args.serial):
        parser.error("--workers takes a count of 1 or more, for the local cluster only")
    paths = input_files(args.inputs)
    if not paths:
        parser.error("no file matches %s" % " ".join(args.inputs))
    function, calls, build_frame = _plan(args, paths)
    rows = _run(function, calls, args)
    frame = build_frame(rows)
    if args.command != "export":
        _write_table(frame, args.output)
    return _exit_code(rows, len(paths))


if __name__ == "__main__":
    sys.exit(main())
