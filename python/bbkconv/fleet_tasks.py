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
        handle = bbkconv.open(path)
        vehicle = fleet_rows.vehicle_of(handle)
        problems = fleet_rows.problem_count(handle)
        days = fleet_rows.records_of(handle.summary())
    except Exception as error:  # noqa: BLE001 - every failure is a row
        return [fleet_rows.error_row(path, error)]
    return fleet_rows.day_rows(path, vehicle, problems, days)


def trips_file(path):
    """The trip rows of the file at path."""
    try:
        handle = bbkconv.open(path)
        vehicle = fleet_rows.vehicle_of(handle)
        trips = fleet_rows.records_of(handle.trips())
    except Exception as error:  # noqa: BLE001 - every failure is a row
        return [fleet_rows.error_row(path, error)]
    return [fleet_rows.trip_row(path, vehicle, index, trip) for index, trip in enumerate(trips)]


def export_geojson_file(path, target):
    """Writes the GeoJSON of the file at path to target; one row naming it."""
    try:
        handle = bbkconv.open(path)
        vehicle = fleet_rows.vehicle_of(handle)
        fleet_rows.write_text(target, fleet_rows.geojson_text(handle.to_geojson()))
    except Exception as error:  # noqa: BLE001 - every failure is a row
        return [fleet_rows.error_row(path, error)]
    return [{"file": path, "vehicle": vehicle, "output": target}]
