"""Rows of the fleet tables from the package's frames for one file.

A row is a plain dict of plain values, so that it pickles cheaply from a
worker back to the client and the serial and distributed runs build the very
same rows.
"""

import os

ALARM_PREFIX = "alarm_"


def _alarm_counts_by_day(tallies):
    """{day index: {alarm type name: records}}."""
    counts = {}
    for tally in tallies.to_dict("records"):
        day = counts.setdefault(int(tally["day_index"]), {})
        name = str(tally["name"])
        day[name] = day.get(name, 0) + int(tally["count"])
    return counts


def day_rows(path, vehicle, problems, days, tallies):
    """One row per day of the day frame; one row without a date when the
    file has no day, so that the file still shows in the table."""
    if days.empty:
        return [{"file": path, "vehicle": vehicle, "records": 0, "problems": problems}]
    alarms = _alarm_counts_by_day(tallies)
    rows = []
    for index, day in enumerate(days.to_dict("records")):
        row = {
            "file": path,
            "vehicle": vehicle,
            "date": day["date"].strftime("%Y-%m-%d"),
            "distance_km": float(day["distance_m"]) / 1000.0,
            "driving_s": int(day["driving_s"]),
            "idle_s": int(day["idle_s"]),
            "parked_s": int(day["parked_s"]),
            "no_data_s": int(day["no_data_s"]),
            "max_speed_kmh": float(day["max_speed_kmh"]),
            "avg_speed_kmh": float(day["avg_speed_kmh"]),
            "records": int(day["records"]),
            "problems": problems,
        }
        for name, count in alarms.get(index, {}).items():
            row[ALARM_PREFIX + name] = count
        rows.append(row)
    return rows


def trip_rows(path, vehicle, trips):
    """A row per trip of the trips frame: the file, the vehicle, the trip's
    number in the file, then the trip's own columns."""
    return [{"file": path, "vehicle": vehicle, "trip": index, **trip}
            for index, trip in enumerate(trips.to_dict("records"))]


def error_row(path, error):
    """The row of a file that failed: its exception's class and message."""
    return {"file": path, "error_type": type(error).__name__, "error": str(error)}


def write_text(target, text):
    """Writes text to target through a sibling, so that a failed write leaves
    no half file under the final name."""
    scratch = target + ".part"
    with open(scratch, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(scratch, target)
