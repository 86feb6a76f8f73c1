"""The work of one file for the fleet commands: plain top-level functions, so
that they pickle by name and run on any Dask worker that can import bbkconv.

Each returns a list of plain dicts (one row each) and never raises for a bad
file: the failure becomes a row with error_type and error, so that no file is
silently dropped from a batch.
"""

import bbkconv

from . import fleet_rows


def summarize_file(path):
    """The day rows of the file at path (absolute, as the workers read it)."""
    try:
        with bbkconv.open(path) as day_file:
            problems = len(day_file.validate())
            analysis = day_file.analyze()
            return fleet_rows.day_rows(path, day_file.header["terminal_id"], problems,
                                       analysis.summary(), analysis.alarm_tallies())
    except Exception as error:  # noqa: BLE001 - every failure is a row
        return [fleet_rows.error_row(path, error)]


def trips_file(path):
    """The trip rows of the file at path."""
    try:
        with bbkconv.open(path) as day_file:
            return fleet_rows.trip_rows(path, day_file.header["terminal_id"], day_file.trips())
    except Exception as error:  # noqa: BLE001 - every failure is a row
        return [fleet_rows.error_row(path, error)]


def export_geojson_file(path, target):
    """Writes the GeoJSON of the file at path to target; one row naming it."""
    try:
        with bbkconv.open(path) as day_file:
            vehicle = day_file.header["terminal_id"]
            fleet_rows.write_text(target, day_file.to_geojson())
    except Exception as error:  # noqa: BLE001 - every failure is a row
        return [fleet_rows.error_row(path, error)]
    return [{"file": path, "vehicle": vehicle, "output": target}]
