"""Rows of the fleet tables from what the package gives for one file.

A row is a plain dict of plain values, so that it pickles cheaply from a
worker back to the client and the serial and distributed runs build the very
same rows.
"""

import json
import os

ALARM_PREFIX = "alarm_"


def records_of(value):
    """The rows of value as dicts: a DataFrame, a list of dicts or objects."""
    if hasattr(value, "to_dict") and hasattr(value, "columns"):
        return value.to_dict("records")
    return [_as_dict(item) for item in value]


def _as_dict(item):
    if isinstance(item, dict):
        return dict(item)
    if hasattr(item, "_asdict"):
        return dict(item._asdict())
    return {name: getattr(item, name) for name in dir(item) if not name.startswith("_")
            and not callable(getattr(item, name))}


def _field(value, name, default=None):
    if isinstance(value, dict):
        return value.get(name, default)
    return getattr(value, name, default)


def vehicle_of(handle):
    """The recorder's terminal id from the file's header."""
    return str(_field(handle.header, "terminal_id", "") or "")


def problem_count(handle):
    """How many problems validation lists for the file."""
    report = handle.validate()
    problems = _field(report, "problems", report)
    return len(problems)


def _date_of(day):
    date = day.get("date")
    if date is not None:
        return str(date)[:10]
    return "%04d-%02d-%02d" % (day["year"], day["month"], day["day"])


def _alarm_counts(day):
    """Alarm records of the day by type name."""
    alarms = day.get("alarms") or {}
    if isinstance(alarms, dict):
        return {str(name): int(count) for name, count in alarms.items()}
    counts = {}
    for tally in alarms:
        name = str(_field(tally, "name"))
        counts[name] = counts.get(name, 0) + int(_field(tally, "count", 0))
    return counts


def day_rows(path, vehicle, problems, days):
    """One row per day; one row without a date when the file has no day, so
    that the file still shows in the table."""
    if not days:
        return [{"file": path, "vehicle": vehicle, "records": 0, "problems": problems}]
    rows = []
    for day in days:
        row = {
            "file": path,
            "vehicle": vehicle,
            "date": _date_of(day),
            "distance_km": float(day.get("distance_km", day.get("distance_m", 0.0) / 1000.0)),
            "driving_s": int(day["driving_s"]),
            "idle_s": int(day["idle_s"]),
            "parked_s": int(day["parked_s"]),
            "no_data_s": int(day["no_data_s"]),
            "max_speed_kmh": float(day["max_speed_kmh"]),
            "avg_speed_kmh": float(day["avg_speed_kmh"]),
            "records": int(day["records"]),
            "problems": problems,
        }
        for name, count in _alarm_counts(day).items():
            row[ALARM_PREFIX + name] = count
        rows.append(row)
    return rows


def trip_row(path, vehicle, index, trip):
    """A trip's own fields after the file, the vehicle and its number."""
    row = {"file": path, "vehicle": vehicle, "trip": index}
    for name, value in trip.items():
        row[name] = value if isinstance(value, (int, float, str, bool, type(None))) else str(value)
    return row


def error_row(path, error):
    """The row of a file that failed: its exception's class and message."""
    return {"file": path, "error_type": type(error).__name__, "error": str(error)}


def geojson_text(value):
    """GeoJSON as text, whether the package gives a text or a mapping."""
    return value if isinstance(value, str) else json.dumps(value)


def write_text(target, text):
    """Writes text to target through a sibling, so that a failed write leaves
    no half file under the final name."""
    scratch = target + ".part"
    with open(scratch, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(scratch, target)
