"""A generated recorder day for the package's tests, built with numpy and
written through bbkconv.write: a drive, a stop and a drive, every status
field varying but the inputs and alarm_bits (which a file stores as alarm
records, and only when it is given none), values the file stores exactly (whole speeds and courses,
voltages, temperatures and g-sensor values of single precision)."""

import numpy as np
import pandas as pd

DATE = "2026-05-04 06:00:00"
HEADER = {"date": DATE, "terminal_id": "GEN0007", "device_cmp": "c1", "device_lce": "l1",
          "device_dbv": "d1", "device_dmcu": "m1",
          "input_names": ["door", "", "lift", "", "", "", "", "", ""]}


def status_day(seconds=3600, start="2026-05-04 06:00:00"):
    """The status samples of seconds seconds from start, one a second."""
    i = np.arange(seconds)
    moving = (i < seconds * 0.4) | (i > seconds * 0.6)
    table = {
        "time": pd.date_range(start, periods=seconds, freq="s"),
        "position_valid": True,
        "latitude": 50.0 + i * 3e-5,
        "longitude": 8.0 + np.sin(i / 500.0) * 0.02,
        "speed": np.where(moving, 20 + i % 50, 0).astype(float),
        "course": (i % 360).astype(float),
        "voltage_valid": True,
        "voltage": 11.5 + (i % 16) * 0.25,
        "temperature_inside_valid": i % 3 != 0,
        "temperature_inside": 18.0 + (i % 8) * 0.5,
        "temperature_outside_valid": True,
        "temperature_outside": -2.0 + (i % 10) * 0.5,
        "gsensor_valid": True,
        "gsensor_x": (i % 4) * 0.25,
        "gsensor_y": -(i % 8) * 0.125,
        "gsensor_z": np.ones(seconds),
        # A sample with the bus's values reads back its cspeed as the bus's
        # (cspeed_from_bus), which the writer scales: none has both.
        "cspeed_valid": i % 3 == 0,
        "cspeed": (i % 30).astype(float),
        "bus_valid": i % 3 != 0,
        "bus_unit_speed": (i % 100).astype(np.uint8),
        "bus_brake": (i % 2).astype(np.uint8),
        "bus_key_position": (i % 3).astype(np.uint8),
        "bus_key_valid": True,
        "bus_odometer_valid": True,
        "bus_speed": (i % 250).astype(np.uint16),
        "bus_odometer": (5000 + i // 20).astype(np.uint32),
    }
    frame = pd.DataFrame(table)
    # Fields the file leaves out are zero when their flag is off.
    frame.loc[~frame["temperature_inside_valid"], "temperature_inside"] = 0.0
    frame.loc[~frame["cspeed_valid"], "cspeed"] = 0.0
    bus_off = ~frame["bus_valid"]
    for name in ("bus_unit_speed", "bus_brake", "bus_key_position", "bus_speed",
                 "bus_odometer"):
        frame.loc[bus_off, name] = 0
    frame.loc[bus_off, ["bus_key_valid", "bus_odometer_valid"]] = False
    return frame


def alarms_day():
    """Four alarm records; none of the ignition, so that motion alone makes
    the trips."""
    starts = pd.to_datetime(["2026-05-04 06:05:00", "2026-05-04 06:20:00",
                             "2026-05-04 06:40:00", "2026-05-04 06:50:30"])
    return pd.DataFrame({"start": starts, "end": starts + pd.Timedelta(seconds=45),
                         "text": ["under speed", "über speed", "over speed", "door"],
                         "type": np.array([14, 15, 15, 5], dtype=np.uint16),
                         "bj": np.array([1, 0, 2, 0], dtype=np.uint8),
                         "ch": np.array([0, 1, 0, 3], dtype=np.uint8),
                         "step": np.array([0, 0, 1, 0], dtype=np.uint8)})


def obd_day():
    """OBD samples every minute."""
    i = np.arange(60)
    return pd.DataFrame({"time": pd.date_range("2026-05-04 06:00:00", periods=60, freq="min"),
                         "engine_rpm": (900 + 10 * i).astype(np.uint32),
                         "speed": (i % 80).astype(np.uint32),
                         "fuel_level": (70 - i // 3).astype(np.uint32),
                         "intake_temperature": 12.0 + i % 4,
                         "coolant_temperature": 80.0 + i % 7,
                         "hand_brake": (i % 2).astype(np.uint8)})
