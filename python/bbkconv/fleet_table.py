"""The fleet tables as pandas DataFrames, with fixed columns first, one
column per alarm type name, and the error columns last."""

import pandas

from .fleet_rows import ALARM_PREFIX

SUMMARY_COLUMNS = ["file", "vehicle", "date", "distance_km", "driving_s", "idle_s", "parked_s",
                   "no_data_s", "max_speed_kmh", "avg_speed_kmh"]
SUMMARY_TAIL = ["records", "problems"]
ERROR_COLUMNS = ["error_type", "error"]
_COUNT_COLUMNS = ["driving_s", "idle_s", "parked_s", "no_data_s", "records", "problems"]


def failed_files(rows):
    """The files that have an error row."""
    return sorted({row["file"] for row in rows if row.get("error_type")})


def summary_frame(rows):
    """One row per file and day; alarm counts are 0 where a day has none of a
    type, and empty, like every figure, on a failed file's row."""
    alarm_columns = sorted({name for row in rows for name in row if name.startswith(ALARM_PREFIX)})
    columns = SUMMARY_COLUMNS + alarm_columns + SUMMARY_TAIL + ERROR_COLUMNS
    frame = pandas.DataFrame(rows, columns=columns)
    ok = frame["error_type"].isna()
    for name in alarm_columns:
        frame.loc[ok, name] = frame.loc[ok, name].fillna(0)
    for name in _COUNT_COLUMNS + alarm_columns:
        frame[name] = frame[name].astype("Int64")
    return frame


def trips_frame(rows):
    """One row per trip, its columns as the package names them."""
    return _frame_with_errors_last(rows, ["file", "vehicle", "trip"])


def export_frame(rows):
    """One row per file with the output written."""
    return _frame_with_errors_last(rows, ["file", "vehicle", "output"])


def _frame_with_errors_last(rows, leading):
    columns = list(leading)
    for row in rows:
        columns.extend(name for name in row if name not in columns and name not in ERROR_COLUMNS)
    frame = pandas.DataFrame(rows, columns=columns + ERROR_COLUMNS)
    if "trip" in frame:
        frame["trip"] = frame["trip"].astype("Int64")
    return frame
