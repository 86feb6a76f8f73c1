"""DataFrames of the extension's columns: a dict of numpy arrays, one per
column, filled in C++. pandas is imported on first use, so that the package
imports (its version, write from arrays) where pandas is missing."""


def frame(columns):
    """A DataFrame of columns, in their order; no copy of the arrays beyond
    what pandas makes."""
    import pandas as pd  # pylint: disable=import-outside-toplevel
    return pd.DataFrame(columns, copy=False)


def day_frame(columns):
    """A day summary's DataFrame with a 'date' column (datetime64, midnight)
    first, made of its year, month and day."""
    import pandas as pd  # pylint: disable=import-outside-toplevel
    table = frame(columns)
    date = pd.to_datetime(pd.DataFrame({"year": table["year"], "month": table["month"],
                                        "day": table["day"]}))
    table.insert(0, "date", date)
    return table
