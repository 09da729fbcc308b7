"""Check IBIS ICM interconnect model files and read what they say.

    >>> import tessary
    >>> result = tessary.check("examples/connector_family.icm")
    >>> result.ok, result.errors, result.warnings
    (True, 0, 0)

``check`` and ``check_text`` check one model and return a ``Result``: the
counts by severity, the exit status of the ``tessary`` program, and the
diagnostics it prints.  ``check_many`` checks several files in parallel.
``load`` checks a file and also returns its document model: the header, the
family with its models, pin maps and node maps, and the sections with their
RLGC matrices as numpy arrays.  ``python -m tessary`` is the ``tessary``
program.

Every check runs in C++ with the GIL released, so threads go on meanwhile.
"""

from __future__ import annotations

import enum
import os
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from typing import Iterable, List, Optional, Sequence, Tuple, Union

from . import _core
from ._core import (
    Document,
    Family,
    Header,
    LengthKind,
    MapReference,
    Matrix,
    MatrixRow,
    Model,
    NodalElement,
    NodalElementKind,
    NodeEntry,
    NodeMap,
    PinEntry,
    PinMap,
    PortEntry,
    Representation,
    Section,
    SParameter,
    Span,
    SwathParameters,
    SwathPin,
    TreeElement,
    TreeElementKind,
)

__version__ = _core.version

__all__ = [
    "Diagnostic", "Document", "Family", "Header", "LengthKind", "MapReference", "Matrix",
    "MatrixRow", "Model", "NodalElement", "NodalElementKind", "NodeEntry", "NodeMap", "PinEntry",
    "PinMap", "PortEntry", "Representation", "Result", "SParameter", "Section", "Severity", "Span",
    "SwathParameters", "SwathPin", "TreeElement", "TreeElementKind", "VersionMode", "check",
    "check_many", "check_text", "load", "load_text", "report",
]

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


class Severity(enum.IntEnum):
    """The severity of a diagnostic, as the checker prints it."""

    UNUSED = 0
    INFO = 1
    WARNING = 2
    ERROR = 3
    DEBUG = 4


class VersionMode(enum.IntEnum):
    """Which ICM rules read a file (the program's ``-f`` option).

    DEFAULT_RULES: the ICM 1.1 rules whatever the file says (no ``-f``).
    HONOUR_FILE: the rules of the version the file names (``-f``), silently.
    HONOUR_FILE_ANNOUNCED: the same, with an INFO naming a version other
    than 1.1.  FORCE: the rules of a named version; pass the version's name
    (``version="1.0"``, the program's ``-f1.0``) instead of this member.
    """

    DEFAULT_RULES = 0
    HONOUR_FILE = 1
    HONOUR_FILE_ANNOUNCED = 2
    FORCE = 3


@dataclass(frozen=True)
class Diagnostic:
    """One printed diagnostic.

    ``code`` is the stable code of its kind of message ("ICM2104"), empty
    where the kind has none; ``span`` is where it points (all zeros when it
    names no place).  Bytes of the input that are not UTF-8 appear in
    ``message`` as surrogate escapes.
    """

    code: str
    severity: Severity
    message: str
    span: Span

    @property
    def line(self) -> int:
        """The first line of the span (0 when the diagnostic names no place)."""
        return self.span.first_line

    @property
    def column(self) -> int:
        """The first column of the span, counted in bytes."""
        return self.span.first_column

    def __str__(self) -> str:
        """The line the program prints for it on standard error."""
        return f"{self.severity.name} (Line {self.line}/Col {self.column}) {self.message}"


class Result:
    """What checking one input gives: counts, exit status and diagnostics.

    ``exit_status`` is the ``tessary`` program's: 0 without errors, 1 with
    errors (or when the input could not be read), 2 when the scanner could
    not go on, 3 when memory ran out or the checker met a fault of its own.
    For 2 and 3, ``fatal`` holds the one line the program prints on standard
    error.  ``readable`` is False for a path that could not be opened or read
    (``check_many`` only; ``check`` raises instead), ``fatal`` then says why.
    """

    __slots__ = ("_raw", "_path", "_from_stdin", "_verbosity", "_diagnostics")

    def __init__(self, raw: "_core.RawResult", path: str, from_stdin: bool, verbosity: int):
        self._raw = raw
        self._path = path
        self._from_stdin = from_stdin
        self._verbosity = verbosity
        self._diagnostics: Optional[Tuple[Diagnostic, ...]] = None

    @property
    def path(self) -> str:
        """The input's name as the outputs give it ("<stdin>" for text without a name)."""
        return self._path

    @property
    def errors(self) -> int:
        """The number of ERRORs found (whatever the verbosity)."""
        return self._raw.errors

    @property
    def warnings(self) -> int:
        """The number of WARNINGs found."""
        return self._raw.warnings

    @property
    def infos(self) -> int:
        """The number of INFO messages found."""
        return self._raw.infos

    @property
    def debugs(self) -> int:
        """The number of DEBUG traces made."""
        return self._raw.debugs

    @property
    def exit_status(self) -> int:
        """The status the tessary program exits with for this input."""
        return self._raw.exit_status

    @property
    def ok(self) -> bool:
        """True when the status is 0: read, no ERROR and no fatal stop."""
        return self._raw.exit_status == 0

    @property
    def readable(self) -> bool:
        """False when the input could not be opened or read at all."""
        return self._raw.input_read

    @property
    def fatal(self) -> Optional[str]:
        """The program's line on standard error for a stop (status 2 or 3)
        or an unreadable input; None otherwise."""
        return self._raw.fatal_message or None

    @property
    def diagnostics(self) -> Tuple[Diagnostic, ...]:
        """The diagnostics the verbosity lets through, in printing order."""
        if self._diagnostics is None:
            self._diagnostics = tuple(
                Diagnostic(d.code, Severity(d.severity), d.message, d.span)
                for d in self._raw.diagnostics)
        return self._diagnostics

    def _write(self, form: str, quiet: bool = False, strict: bool = False) -> str:
        data = self._raw.write(form, os.fsencode(self._path), self._from_stdin, self._verbosity,
                               quiet, strict)
        return data.decode("utf-8", "surrogateescape")

    def to_text(self, *, quiet: bool = False) -> str:
        """The program's text form (start line, diagnostics, count line)."""
        return self._write("text", quiet=quiet)

    def to_gnu(self) -> str:
        """One "FILE:LINE:COLUMN: severity: MESSAGE [CODE]" line per diagnostic."""
        return self._write("gnu")

    def to_json(self) -> str:
        """The program's JSON document for this one input (``--format=json``)."""
        return self._write("json")

    def to_sarif(self) -> str:
        """The program's SARIF 2.1.0 log for this one input (``--format=sarif``)."""
        return self._write("sarif")

    def __repr__(self) -> str:
        return (f"<tessary.Result {self._path!r} status={self.exit_status} errors={self.errors} "
                f"warnings={self.warnings}>")


def _version_arguments(version: Union[VersionMode, str]) -> Tuple[int, str]:
    if isinstance(version, str):
        if not version:
            raise ValueError("version: name a version such as '1.0', or pass a VersionMode")
        return int(VersionMode.FORCE), version
    if isinstance(version, VersionMode):
        if version is VersionMode.FORCE:
            raise ValueError("version: pass the version's name (version='1.0') to force one")
        return int(version), ""
    raise TypeError(f"version must be a VersionMode or a str, not {type(version).__name__}")


def _common_arguments(verbosity: int, sort: bool, version: Union[VersionMode, str],
                      deep: bool = False):
    if not isinstance(verbosity, int) or isinstance(verbosity, bool):
        raise TypeError(f"verbosity must be an int, not {type(verbosity).__name__}")
    if not 1 <= verbosity <= 3:
        raise ValueError(f"verbosity must be 1, 2 or 3, not {verbosity}")
    if not isinstance(sort, bool):
        raise TypeError(f"sort must be a bool, not {type(sort).__name__}")
    if not isinstance(deep, bool):
        raise TypeError(f"deep must be a bool, not {type(deep).__name__}")
    mode, forced = _version_arguments(version)
    return verbosity, sort, mode, forced, deep


def _path_text(path: PathLike) -> str:
    if not isinstance(path, (str, bytes, os.PathLike)):
        raise TypeError(f"path must be a str, bytes or os.PathLike, not {type(path).__name__}")
    text = os.fsdecode(os.fspath(path))
    if "\0" in text:
        raise ValueError("path must not contain a NUL character")
    return text


def _raise_unreadable(path: str, raw: "_core.RawResult") -> None:
    """Raises the OSError subclass that opening `path` meets."""
    with open(path, "rb") as f:
        f.read(1)
    # Opened now although the check could not: say what the check said.
    raise OSError(raw.fatal_message)


def _bytes_of(text: Union[str, bytes, bytearray, memoryview]) -> bytes:
    if isinstance(text, str):
        return text.encode("utf-8")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise TypeError(f"text must be str or bytes, not {type(text).__name__}")


def _buffer_arguments(name: Optional[str], directory: Optional[PathLike]):
    if name is not None and not isinstance(name, str):
        raise TypeError(f"name must be a str or None, not {type(name).__name__}")
    folder = "" if directory is None else _path_text(directory)
    # Names are handed on as the bytes they stand for, as paths are.
    return (None if name is None else os.fsencode(name)), os.fsencode(folder)


def check(path: PathLike, *, verbosity: int = 1, sort: bool = False,
          version: Union[VersionMode, str] = VersionMode.DEFAULT_RULES,
          deep: bool = False) -> Result:
    """Checks the ICM file at `path` as ``tessary [-v...] [-s] [-f...] path`` does.

    verbosity: 1 reports warnings and errors, 2 adds informational messages,
    3 adds debug traces (every report is counted whatever the verbosity).
    sort: order the diagnostics by line, column, severity and text.
    version: a VersionMode, or the name of a version to check by ("1.0").
    deep: also judge the data (``--deep``): the matrices' physics and the
    Touchstone files that S-parameter sections name.
    Files the model names are looked up beside it.

    Raises FileNotFoundError, IsADirectoryError, PermissionError (or another
    OSError) when the file cannot be opened or read.
    """
    text = _path_text(path)
    args = _common_arguments(verbosity, sort, version, deep)
    raw = _core.check_path(os.fsencode(text), *args)
    if not raw.input_read:
        _raise_unreadable(text, raw)
    return Result(raw, text, False, verbosity)


def check_text(text: Union[str, bytes], *, name: Optional[str] = None,
               directory: Optional[PathLike] = None, verbosity: int = 1, sort: bool = False,
               version: Union[VersionMode, str] = VersionMode.DEFAULT_RULES,
          deep: bool = False) -> Result:
    """Checks the model held in `text` (a str is encoded as UTF-8).

    name: the file name [File Name] is compared with (as for a file of that
    name); None checks it as standard input.  directory: where files the
    model names are looked up (default: the working directory).  The other
    arguments are those of ``check``.
    """
    data = _bytes_of(text)
    encoded, folder = _buffer_arguments(name, directory)
    args = _common_arguments(verbosity, sort, version, deep)
    raw = _core.check_buffer(data, *args, encoded, folder)
    return Result(raw, name if name is not None else "<stdin>", name is None, verbosity)


def _check_one(path: str, args) -> Result:
    return Result(_core.check_path(os.fsencode(path), *args), path, False, args[0])


def check_many(paths: Iterable[PathLike], *, jobs: Optional[int] = None, verbosity: int = 1,
               sort: bool = False,
               version: Union[VersionMode, str] = VersionMode.DEFAULT_RULES,
               deep: bool = False) -> List[Result]:
    """Checks each file in `paths` on `jobs` threads (default: one per core)
    and returns the results in the order given.

    A path that cannot be opened does not stop the batch: its result has
    ``readable`` False, status 1 and ``fatal`` saying why.
    """
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError("paths must be an iterable of paths, not a single path")
    texts = [_path_text(p) for p in paths]
    if jobs is None:
        jobs = os.cpu_count() or 1
    if not isinstance(jobs, int) or isinstance(jobs, bool):
        raise TypeError(f"jobs must be an int or None, not {type(jobs).__name__}")
    if jobs < 1:
        raise ValueError(f"jobs must be at least 1, not {jobs}")
    args = _common_arguments(verbosity, sort, version, deep)
    if jobs == 1 or len(texts) <= 1:
        return [_check_one(p, args) for p in texts]
    with ThreadPoolExecutor(max_workers=min(jobs, len(texts))) as pool:
        return list(pool.map(lambda p: _check_one(p, args), texts))


def _attach(pair, path: str, from_stdin: bool, verbosity: int) -> Document:
    raw, document = pair
    document.result = Result(raw, path, from_stdin, verbosity)
    return document


def load(path: PathLike, *, verbosity: int = 1, sort: bool = False,
         version: Union[VersionMode, str] = VersionMode.DEFAULT_RULES,
         deep: bool = False) -> Document:
    """Checks the file at `path` as ``check`` does and returns its document model.

    The document's ``result`` is the check's Result; ``complete`` is False
    when the check found ERRORs or stopped, and the document then holds what
    was built before.  Each section's ``inductance`` (and ``resistance``,
    ``capacitance``, ``conductance``) is a list of (frequency or None, n x n
    float64 array) pairs with the full symmetric values; the matrices as the
    file gives them are in ``inductance_matrices`` and so on.

    Raises the OSError subclass of a file that cannot be opened or read.
    """
    text = _path_text(path)
    args = _common_arguments(verbosity, sort, version, deep)
    pair = _core.load_path(os.fsencode(text), *args)
    if not pair[0].input_read:
        _raise_unreadable(text, pair[0])
    return _attach(pair, text, False, verbosity)


def load_text(text: Union[str, bytes], *, name: Optional[str] = None,
              directory: Optional[PathLike] = None, verbosity: int = 1, sort: bool = False,
              version: Union[VersionMode, str] = VersionMode.DEFAULT_RULES,
         deep: bool = False) -> Document:
    """Checks `text` as ``check_text`` does and returns its document model (see ``load``)."""
    data = _bytes_of(text)
    encoded, folder = _buffer_arguments(name, directory)
    args = _common_arguments(verbosity, sort, version, deep)
    pair = _core.load_buffer(data, *args, encoded, folder)
    return _attach(pair, name if name is not None else "<stdin>", name is None, verbosity)


def report(path: PathLike, page: Optional[PathLike] = None, *, verbosity: int = 2,
           sort: bool = False, version: Union[VersionMode, str] = VersionMode.DEFAULT_RULES,
           deep: bool = False) -> str:
    """Checks the file at `path` and returns its HTML report, the page that
    ``tessary --report=PAGE.html path`` writes (at verbosity 2 by default,
    so that the informational messages are listed too).

    page: when given, the page is also written there.  The other arguments
    are those of ``check``.  Raises the OSError subclass of a file that
    cannot be opened or read.
    """
    text = _path_text(path)
    args = _common_arguments(verbosity, sort, version, deep)
    raw, html = _core.report_path(os.fsencode(text), *args)
    if not raw.input_read:
        _raise_unreadable(text, raw)
    if page is not None:
        with open(_path_text(page), "wb") as out:
            out.write(html)
    return html.decode("utf-8")
