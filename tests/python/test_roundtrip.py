"""write -> open round trips: the generated day reads back as written, and a
file read and written again reads back the same."""

import numpy as np
import pandas as pd
import pytest

import bbkconv
import day_generator


def test_status_and_alarms_read_back_as_written(generated_day):
    day = bbkconv.open(generated_day)
    written = day_generator.status_day()
    status = day.status()
    assert len(status) == len(written)
    for name in written.columns:
        assert (status[name].to_numpy() == written[name].to_numpy()).all(), name
    alarms = day.alarms()
    pd.testing.assert_frame_equal(alarms, day_generator.alarms_day(), check_dtype=True)
    obd = day.obd()
    for name, values in day_generator.obd_day().items():
        assert (obd[name].to_numpy() == values.to_numpy()).all(), name


def test_header_and_streams(generated_day):
    day = bbkconv.open(generated_day)
    header = day.header
    for key, value in day_generator.HEADER.items():
        assert header[key] == value
    assert header["format_version"] == "1.1.0" and header["stream_count"] == 1
    (stream,) = day.streams
    assert stream["kind"] == 1 and stream["storage_type"] == 5
    assert stream["file_offset"] + stream["stored_size"] == len(open(generated_day, "rb").read())


def test_a_file_read_and_written_again_reads_back_the_same(generated_day, tmp_path):
    day = bbkconv.open(generated_day)
    again = tmp_path / "again.bbk"
    bbkconv.write(again, status=day.status(), alarms=day.alarms(), obd=day.obd(),
                  header=day.header)
    copy = bbkconv.open(again)
    assert copy.header == day.header
    for family in ("status", "alarms", "obd"):
        pd.testing.assert_frame_equal(getattr(copy, family)(), getattr(day, family)())


def test_bytes_open_like_the_path(generated_day):
    image = open(generated_day, "rb").read()
    from_bytes = bbkconv.open(image)
    pd.testing.assert_frame_equal(from_bytes.status(), bbkconv.open(generated_day).status())
    assert from_bytes.validate() == [] and from_bytes.path is None


def test_personnel_and_camera_events_round_trip(tmp_path):
    times = pd.to_datetime(["2026-05-04 07:00:00", "2026-05-04 07:30:00"])
    personnel = pd.DataFrame({"time": times, "person_id": ["P17", "P17"],
                              "case_id": ["", ""], "kind": np.array([1, 2], dtype=np.int32),
                              "case_pt": np.int8(-1), "case_at": np.int8(-1)})
    events = pd.DataFrame({"time": times, "category": np.array([3, 4], dtype=np.uint32),
                           "camera_id": ["CAM1", "CAM1"], "info": ["start", "stop"]})
    path = tmp_path / "duty.bbk"
    bbkconv.write(path, status=day_generator.status_day(60), personnel=personnel,
                  camera_events=events, header=day_generator.HEADER)
    day = bbkconv.open(path)
    assert day.header["format_version"] == "1.0.2"
    read = day.personnel()
    assert list(read["person_id"]) == ["P17", "P17"] and list(read["kind"]) == [1, 2]
    assert (read["time"].to_numpy() == times.to_numpy()).all()
    read_events = day.camera_events()
    assert list(read_events["info"]) == ["start", "stop"]
    assert list(read_events["category"]) == [3, 4]


def test_summary_trips_and_stops_follow_each_other(generated_day):
    day = bbkconv.open(generated_day)
    analysis = day.analyze(moving_speed_kmh=5)
    trips, stops, summary = analysis.trips(), analysis.stops(), analysis.summary()
    assert len(trips) == 2 and len(stops) >= 1
    assert trips["end_time"][0] == stops["start_time"].iloc[-2 if len(stops) > 1 else 0] or \
        trips["end_time"][0] in set(stops["start_time"])
    (row,) = summary.itertuples()
    assert row.date == pd.Timestamp("2026-05-04") and row.trip_count == 2
    assert row.driving_s + row.idle_s + row.parked_s + row.no_data_s == row.length_s
    assert row.distance_m == pytest.approx(trips["distance_m"].sum())
    # A threshold given changes the analysis.
    assert len(day.trips(moving_speed_kmh=500)) == 0


def test_exports_run_the_tool(generated_day):
    day = bbkconv.open(generated_day)
    assert '"FeatureCollection"' in day.to_geojson()
    assert "<gpx" in day.to_gpx() and "<kml" in day.to_kml()
    from_bytes = bbkconv.open(open(generated_day, "rb").read())
    assert from_bytes.report_html().lstrip().lower().startswith("<!doctype html>")
