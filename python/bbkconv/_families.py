"""The record families' numbers (bbk_record_family_t); frozen."""

FAMILIES = {
    "status": 1,
    "alarms": 2,
    "transit": 3,
    "car": 4,
    "obd": 5,
    "personnel": 6,
    "camera_status": 7,
    "camera_stream_events": 8,
    "camera_alarms": 9,
    "camera_events": 10,
}
