"""DataFrames of the extension's columns: a dict of numpy arrays, one per
column, filled in C++."""

import pandas as pd


def frame(columns):
    """A DataFrame of columns, in their order; no copy of the arrays beyond
    what pandas makes."""
    return pd.DataFrame(columns, copy=False)


def day_frame(columns):
    """A day summary's DataFrame with a 'date' column (datetime64, midnight)
    first, made of its year, month and day."""
    table = frame(columns)
    date = pd.to_datetime(pd.DataFrame({"year": table["year"], "month": table["month"],
                                        "day": table["day"]}))
    table.insert(0, "date", date)
    return table
