"""bbkconv.write: a black-box file from DataFrames, through the C writer."""

import os

from . import _bbkconv
from ._families import FAMILIES

# The header keys File.header has that a writer sets itself.
_READ_ONLY_HEADER_KEYS = ("format_version", "stream_count", "start_time_key", "end_time_key")


def _columns(table):
    """A dict of column name to values of a DataFrame or a dict of arrays."""
    if hasattr(table, "columns") and hasattr(table, "to_numpy"):
        return {str(name): table[name].to_numpy() for name in table.columns}
    return dict(table)


def write(path, status=None, alarms=None, transit=None, car=None, obd=None, personnel=None,
          camera_events=None, header=None, compression_level=-1):
    """Writes the file at path, replacing it in one step, from DataFrames of
    the records of each family, with the columns File.status(), alarms(), ...
    give (a missing column is zero, a column of no field is ignored).

    header is a dict of the texts date, terminal_id, device_cmp, device_lce,
    device_dbv, device_dmcu and input_names (a list of up to 9), as
    File.header gives them. Camera events are those of the status stream
    (File.camera_events() without a camera id). The writer stores speeds and
    courses as whole numbers, the g-sensor, voltage and temperatures in single
    precision and alarm times without milliseconds; a status row without a
    time (NaT) is not written. compression_level is -1 (zlib's default) or 0
    to 9. Raises the package's errors; the file is as it was on failure.
    """
    tables = []
    given = {"status": status, "alarms": alarms, "transit": transit, "car": car, "obd": obd,
             "personnel": personnel, "camera_events": camera_events}
    for name, table in given.items():
        if table is not None:
            tables.append((FAMILIES[name], _columns(table)))
    texts = {key: value for key, value in dict(header or {}).items()
             if key not in _READ_ONLY_HEADER_KEYS}
    _bbkconv.write(os.fspath(path), texts, tables, compression_level)
