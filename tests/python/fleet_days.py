"""Recorder days for the fleet tests and benchmark, written through the
package's own writer: a sample a second, parked, driving and idling in turn,
with alarms of two types, so that every summary column has something in it.
"""

import numpy as np
import pandas as pd

import bbkconv

# A day's plan: (seconds, speed km/h) parts repeated from midnight.
_PLAN = [(1800, 0.0), (1200, 54.0), (300, 0.0), (900, 72.0)]


def status_frame(date, samples, seed):
    """samples status rows from midnight of date, one a second; seed varies
    the start place and the speeds so that every file sums differently."""
    seconds = np.arange(samples)
    cycle = sum(length for length, _ in _PLAN)
    phase = seconds % cycle
    speed = np.zeros(samples)
    start = 0
    for length, kmh in _PLAN:
        speed[(phase >= start) & (phase < start + length)] = kmh + (seed % 7)
        start += length
    # Moving north: one degree of latitude is about 111.2 km.
    latitude = 48.0 + seed * 0.01 + np.cumsum(speed / 3600.0 / 111.2)
    return pd.DataFrame({
        "time": pd.Timestamp(date) + pd.to_timedelta(seconds, unit="s"),
        "position_valid": True,
        "latitude": latitude,
        "longitude": np.full(samples, 11.0 + seed * 0.01),
        "speed": speed,
        "course": 0.0,
        "temperature_inside_valid": True,
        "temperature_inside": 20.0 + (seconds % 10),
    })


def alarm_frame(date, samples, seed):
    """Over-speed alarms every two hours and one alarm of type 2 per file."""
    starts = [pd.Timestamp(date) + pd.Timedelta(seconds=s)
              for s in range(2000, samples, 7200)]
    types = [15] * len(starts)
    if samples > 100:
        starts.append(pd.Timestamp(date) + pd.Timedelta(seconds=50 + seed))
        types.append(2)
    return pd.DataFrame({
        "start": starts,
        "end": [s + pd.Timedelta(seconds=30) for s in starts],
        "text": ["alarm"] * len(starts),
        "type": types,
    })


def write_day(path, index, samples=86400, date="2026-12-22"):
    """Writes the day of vehicle number index to path."""
    header = {"date": date + " 00:00:00", "terminal_id": "VEH%03d" % index}
    bbkconv.write(path, status=status_frame(date, samples, index),
                  alarms=alarm_frame(date, samples, index), header=header)
