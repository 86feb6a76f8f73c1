"""bbkconv: vehicle black-box files as pandas DataFrames.

    import bbkconv
    day = bbkconv.open("day.bbk")
    day.header["terminal_id"]
    samples = day.status()          # one row per status sample
    trips = day.trips(moving_speed_kmh=8)

Times are datetime64[ns] without a zone: the recorder's own clock. Every
call into the library releases the GIL, so threads reading files run in
parallel.
"""

import builtins
import os

from . import _bbkconv, _frames, _tool
from ._errors import (EINVAL, ENOMEM, EIO, EFORMAT, ECORRUPT, ENOTFOUND, EUNSUPPORTED,
                      EINTERNAL, Error, FormatError, FileError, NotFoundError,
                      InvalidArgumentError, OutOfMemoryError)
from ._families import FAMILIES as _FAMILIES
from ._write import write

__version__ = _bbkconv.version

__all__ = ["open", "write", "File", "Analysis", "Error", "FormatError", "FileError",
           "NotFoundError", "InvalidArgumentError", "OutOfMemoryError", "__version__"]


def open(source):  # pylint: disable=redefined-builtin
    """Opens a black-box file: a path (str or os.PathLike) or the file's
    bytes (bytes, bytearray, memoryview), which are copied. Raises FileError
    when the file cannot be read, FormatError when it is no black-box file."""
    if isinstance(source, (bytes, bytearray, memoryview)):
        image = bytes(source)
        return File(_bbkconv.open_image(image), None, image)
    path = os.fspath(source)
    if isinstance(path, bytes):
        path = os.fsdecode(path)
    return File(_bbkconv.open_path(path), path, None)


def _ranges(ranges):
    """ranges as (start_key, end_key) pairs of time keys (HHMMSS as an int),
    both ends included; None or empty admits every record."""
    return [(int(start), int(end)) for start, end in (ranges or ())]


class Analysis:
    """The analysis of a file's day with given thresholds (File.analyze)."""

    def __init__(self, native):
        self._native = native

    def trips(self):
        """One row per trip: start and end (time, position), distance,
        durations, speeds, odometer."""
        return _frames.frame(self._native.trips())

    def stops(self):
        """One row per stop before, between and after the trips."""
        return _frames.frame(self._native.stops())

    def summary(self):
        """One row per calendar day of the day zone: times driving, idle,
        parked and without data, distance, speeds, counts, temperatures."""
        return _frames.day_frame(self._native.days())

    def alarm_tallies(self):
        """One row per day and alarm type: its name, records and episodes."""
        return _frames.frame(self._native.alarm_tallies())

    def alarm_episodes(self):
        """One row per episode of alarm records of one type joined in time."""
        return _frames.frame(self._native.alarm_episodes())

    def points(self):
        """One row per status sample as the analysis saw it."""
        return _frames.frame(self._native.points())


class File:
    """An open black-box file; bbkconv.open makes one. Usable from several
    threads at once, and as a context manager that closes it."""

    def __init__(self, native, path, image):
        self._native = native
        self._path = path
        self._image = image

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """Releases the file; later calls raise ValueError."""
        self._native.close()
        self._image = None

    @property
    def path(self):
        """The path opened, or None for a file opened from bytes."""
        return self._path

    @property
    def header(self):
        """The header as a dict: format_version, date, terminal_id, the
        device texts, input_names (9 texts), start_time_key, end_time_key,
        stream_count."""
        return self._native.header()

    @property
    def streams(self):
        """The stream directory, a dict per stream: index, kind, storage_type,
        camera_id, file_offset, stored_size, decoded_size."""
        return self._native.streams()

    def _records(self, family, camera_id=None, ranges=None):
        return _frames.frame(self._native.records(_FAMILIES[family], camera_id,
                                                  _ranges(ranges)))

    def status(self, ranges=None):
        """The status samples, one row each: time, position (latitude,
        longitude, speed in km/h, course), voltage, temperatures, g-sensor,
        inputs, alarm_bits, bus fields, and a bool *_valid flag per group
        (a field whose flag is False is 0). ranges: (start_key, end_key)
        time-of-day pairs (HHMMSS), both ends included."""
        return self._records("status", None, ranges)

    def alarms(self, ranges=None):
        """The alarm records of the status stream: start, end, text, type,
        bj, ch, step."""
        return self._records("alarms", None, ranges)

    def transit(self, ranges=None):
        """The transit-bus samples (key "can"), unscaled bus values."""
        return self._records("transit", None, ranges)

    def car(self, ranges=None):
        """The car-bus samples (key "hkcan")."""
        return self._records("car", None, ranges)

    def obd(self, ranges=None):
        """The on-board diagnostics samples."""
        return self._records("obd", None, ranges)

    def personnel(self, ranges=None):
        """The duty log; NotFoundError when the file has no personnel stream."""
        return self._records("personnel", None, ranges)

    def camera_events(self, camera_id=None, ranges=None):
        """The events of the camera camera_id's stream; without camera_id,
        the camera events the status stream carries (ranges do not apply to
        those)."""
        if camera_id is None:
            return self._records("camera_events", None, ranges)
        return self._records("camera_stream_events", camera_id, ranges)

    def camera_status(self, camera_id, ranges=None):
        """The samples of the camera camera_id's stream."""
        return self._records("camera_status", camera_id, ranges)

    def camera_alarms(self, camera_id, ranges=None):
        """The alarms of the camera camera_id's stream."""
        return self._records("camera_alarms", camera_id, ranges)

    def analyze(self, **options):
        """The analysis of the day. Options (defaults): clean_positions
        (True), max_jump_speed_kmh (250), min_segment_m (5), moving_speed_kmh
        (5), min_trip_duration_s (300), min_trip_distance_m (500),
        min_stop_duration_s (300), max_gap_s (3600), min_idle_s (60),
        max_idle_gap_s (300), max_sample_interval_s (300), clock_utc_offset_s
        (0), time_zone (None: day_utc_offset_s), day_utc_offset_s (0).
        An unknown option is a TypeError, one out of range an
        InvalidArgumentError."""
        return Analysis(_bbkconv.analyze(self._native, options))

    def trips(self, **options):
        """Analysis.trips of analyze(**options)."""
        return self.analyze(**options).trips()

    def stops(self, **options):
        """Analysis.stops of analyze(**options)."""
        return self.analyze(**options).stops()

    def summary(self, **options):
        """Analysis.summary of analyze(**options): one row per day."""
        return self.analyze(**options).summary()

    def validate(self, max_problems=0):
        """Every problem the library finds in the file, a dict each: area
        ("container", "directory", "gzip", "document", "record"), code (the
        C API's problem number), stream, record, file_offset, decoded_offset
        (None where none applies) and message. A sound file gives []."""
        source = self._path if self._path is not None else self._image
        if source is None:
            raise ValueError("the file is closed")
        return _bbkconv.validate(source, max_problems)["problems"]

    def _tool(self, arguments):
        if self._native.closed:
            raise ValueError("the file is closed")
        return _tool.run(arguments, self._path, self._image)

    def to_geojson(self, *arguments):
        """The day's track as GeoJSON text, by `bbkconv export -f geojson`;
        arguments are further options of that command ("--utc-offset",
        "+01:00", ...)."""
        return self._tool(["export", "-f", "geojson", "-o", "-", *arguments])

    def to_gpx(self, *arguments):
        """The day's track as GPX text, by `bbkconv export -f gpx`."""
        return self._tool(["export", "-f", "gpx", "-o", "-", *arguments])

    def to_kml(self, *arguments):
        """The day's track as KML text, by `bbkconv export -f kml`."""
        return self._tool(["export", "-f", "kml", "-o", "-", *arguments])

    def report_html(self, *arguments):
        """The day report as one HTML page, by `bbkconv report`; arguments
        are its analysis options."""
        return self._tool(["report", "-o", "-", *arguments])


del builtins
