"""The exports that live in the bbkconv command-line tool (GeoJSON, GPX, KML,
the day report), run as a child process: the tool built beside the package
(a path recorded at build time), else the one installed with it, else
`bbkconv` on PATH. A file opened from bytes reaches the tool on its standard
input; no shell takes part."""

import os
import shutil
import subprocess

from . import _errors


def tool_path():
    """The bbkconv tool the exports run; FileError when there is none."""
    try:
        from ._tool_path import TOOL
    except ImportError:
        TOOL = None
    if TOOL and os.access(TOOL, os.X_OK):
        return TOOL
    found = shutil.which("bbkconv")
    if found is None:
        raise _errors.FileError("the bbkconv tool is not installed", _errors.EIO)
    return found


def run(arguments, path=None, image=None):
    """The standard output of `bbkconv ARGUMENTS FILE` as text, FILE being
    path, or '-' with image on the standard input. A failure of the tool is
    an Error with its message."""
    command = [tool_path()] + list(arguments) + [path if path is not None else "-"]
    done = subprocess.run(command, input=image, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)
    if done.returncode != 0:
        message = done.stderr.decode("utf-8", "replace").strip()
        raise _errors.Error(message or "bbkconv exited with status %d" % done.returncode,
                            _errors.EINTERNAL)
    return done.stdout.decode("utf-8")
