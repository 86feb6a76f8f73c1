"""Failures as the package's exceptions: their classes, codes, streams and
offsets, on missing, damaged and refused input."""

import pytest

import bbkconv


def damaged(path, tmp_path, at=0, flip=0, cut=None):
    """The file at path with flip bytes from at inverted, cut to cut bytes."""
    data = bytearray(open(path, "rb").read())
    if cut is not None:
        data = data[:cut]
    data[at:at + flip] = bytes(b ^ 0xFF for b in data[at:at + flip])
    target = tmp_path / "damaged.bbk"
    target.write_bytes(bytes(data))
    return str(target)


def test_a_missing_file_is_a_file_error(tmp_path):
    with pytest.raises(bbkconv.FileError) as caught:
        bbkconv.open(tmp_path / "missing.bbk")
    assert isinstance(caught.value, OSError) and isinstance(caught.value, bbkconv.Error)
    assert caught.value.code == bbkconv.EIO and "missing.bbk" in str(caught.value)


@pytest.mark.parametrize("image", [b"no header here", b"{\"flow\":[]}"])
def test_bytes_of_no_black_box_file_are_a_format_error(image):
    with pytest.raises(bbkconv.FormatError) as caught:
        bbkconv.open(image)
    assert caught.value.code == bbkconv.EFORMAT


def test_a_truncated_file_is_a_format_error(generated_day, tmp_path):
    stream = bbkconv.open(generated_day).streams[0]
    cut = stream["file_offset"] + stream["stored_size"] // 2
    with pytest.raises(bbkconv.FormatError) as caught:
        bbkconv.open(damaged(generated_day, tmp_path, cut=cut))
    assert caught.value.code == bbkconv.EFORMAT


def test_a_damaged_stream_names_its_stream_and_validate_lists_it(generated_day, tmp_path):
    stream = bbkconv.open(generated_day).streams[0]
    # The deflate block's header: the file opens, its stream fails.
    day = bbkconv.open(damaged(generated_day, tmp_path, stream["file_offset"] + 12, flip=200))
    with pytest.raises(bbkconv.FormatError) as caught:
        day.status()
    assert caught.value.code == bbkconv.ECORRUPT and caught.value.stream_index == 0
    assert caught.value.file_offset == stream["file_offset"]
    problems = day.validate()
    assert problems and problems[0]["area"] == "gzip" and problems[0]["stream"] == 0
    assert stream["file_offset"] <= problems[0]["file_offset"] < stream["file_offset"] + \
        stream["stored_size"]
    assert set(problems[0]) == {"area", "code", "stream", "record", "file_offset",
                                "decoded_offset", "message"}


def test_refused_arguments(generated_day, tmp_path):
    day = bbkconv.open(generated_day)
    with pytest.raises(bbkconv.NotFoundError) as caught:
        day.personnel()
    assert caught.value.code == bbkconv.ENOTFOUND
    with pytest.raises(ValueError) as refused:
        day.trips(moving_speed_kmh=-1)
    assert isinstance(refused.value, bbkconv.InvalidArgumentError)
    assert refused.value.code == bbkconv.EINVAL
    with pytest.raises(TypeError):
        day.trips(moving_speed=5)
    with pytest.raises(bbkconv.InvalidArgumentError):
        bbkconv.write(tmp_path / "x.bbk", header={"terminal_id": "T" * 40})
    with pytest.raises(ValueError):
        bbkconv.write(tmp_path / "x.bbk", header={"colour": "red"})
    day.close()
    with pytest.raises(ValueError):
        day.status()
