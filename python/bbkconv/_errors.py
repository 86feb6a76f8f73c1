"""The package's exceptions, one class per kind of failure of the C API."""

# The C API's codes (bbk_code_t); the numbers are frozen.
EINVAL = -1
ENOMEM = -2
EIO = -3
EFORMAT = -4
ECORRUPT = -5
ENOTFOUND = -6
EUNSUPPORTED = -7
EINTERNAL = -8


class Error(Exception):
    """A failure the library reports.

    code is the C API's code (bbkconv.EIO, ...), stream_index the stream the
    failure concerns and file_offset the byte of the file it concerns, each
    None when it concerns none.
    """

    def __init__(self, message, code=EINTERNAL, stream_index=None, file_offset=None):
        super().__init__(message)
        self.message = message
        self.code = code
        self.stream_index = stream_index
        self.file_offset = file_offset

    def __str__(self):
        return self.message


class FormatError(Error):
    """Not a black-box file, a stream that cannot be decoded, or a storage
    type that holds no records (EFORMAT, ECORRUPT, EUNSUPPORTED)."""


class FileError(Error, OSError):
    """The file could not be opened, read or written (EIO)."""


class NotFoundError(Error, LookupError):
    """The file has no stream of the kind asked for (ENOTFOUND)."""


class InvalidArgumentError(Error, ValueError):
    """An argument the library refuses (EINVAL)."""


class OutOfMemoryError(Error, MemoryError):
    """An allocation failed (ENOMEM)."""


_CLASSES = {
    EINVAL: InvalidArgumentError,
    ENOMEM: OutOfMemoryError,
    EIO: FileError,
    EFORMAT: FormatError,
    ECORRUPT: FormatError,
    EUNSUPPORTED: FormatError,
    ENOTFOUND: NotFoundError,
}


def from_native(code, stream_index, file_offset, message):
    """The exception of a failed C call; the extension module raises it."""
    cls = _CLASSES.get(code, Error)
    return cls(message, code,
               None if stream_index < 0 else stream_index,
               None if file_offset < 0 else file_offset)


for _cls in (Error, FormatError, FileError, NotFoundError, InvalidArgumentError,
             OutOfMemoryError):
    _cls.__module__ = "bbkconv"
del _cls
