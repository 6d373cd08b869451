"""Korvo from Python, through ctypes only.

Loads a build of the Korvo module (libkorvo.so, or the 32-bit korvo.dll
under a 32-bit Python on Windows) and talks to it through its two exports,
with typed calls that write the commands and read the answers:

    >>> import korvo
    >>> with korvo.open() as k:
    ...     k.new_graph()
    ...     k.add_link(1, "road", 2)
    ...     k.add_marker(1, "town", "Amsterdam")
    ...     k.add_marker(2, "town", "Harwich")
    ...     k.links(first=1)
    ...     k.way("Amsterdam", "Harwich")
    1
    [Link(first=1, ends=<Ends.SECOND: 2>, label='road', second=2)]
    [1, 2]

`open()` finds the module through its argument, else $KORVO_MODULE, else the
library of the installation this package came from, else the system loader's
search for "libkorvo.so" / "korvo.dll".

Texts are bytes to the module. Labels, values and raw commands may be str
(encoded with the module's `encoding`, "utf-8" unless given; pass "cp1251"
for Windows-1251 texts such as the module's help) or bytes; answers come back
as str decoded the same way, with undecodable bytes kept as surrogate escapes
so that nothing is lost. The typed calls quote every text they send, so any
text without a zero byte can be a label or a value.

The typed calls that read an answer first make sure that no query texts are
pending and that the reply is "FUNCTIONS:new" (HELP's answer, which no other
command gives): the module leaves its reply unchanged when it ignores a
command, and this is how the binding tells. The module's reply afterwards
may therefore be "FUNCTIONS:new".

One library file gives one module state per process: opening the same path
twice gives the same state, and the state lives until the last one using it
is closed.

Threads may share a Module: every Module on one loaded library shares one
lock (`Module.lock`), and each call holds it from its first command to its
last answer, so no call sees another's answers. The order in which different
threads' calls reach the module is theirs to arrange; hold the lock across a
raw send()/recv() sequence that must not be split.

Errors: TypeError and ValueError for bad arguments, before anything is sent;
and, all derived from korvo.Error: LoadError (an OSError) when the module
cannot be loaded, saying where it was looked for; NoGraph before the first
new_graph(); MalformedQuery for a raw query the module cannot take apart;
NoMarker (a LookupError) from way() when no marker has the start or the goal
value.
"""

from __future__ import annotations

import codecs
import ctypes
import enum
import functools
import os
import pathlib
import sys
import threading
from typing import (Any, Callable, Dict, List, NamedTuple, NoReturn, Optional, Tuple, TypeVar,
                    Union)

__version__ = "0.1.0"

__all__ = ["Module", "open", "Link", "Marker", "Ends", "Error", "LoadError", "MalformedQuery",
           "NoGraph", "NoMarker", "quote", "default_path", "Text", "__version__"]

Text = Union[str, bytes]
PathText = Union[str, "os.PathLike[str]"]

# HELP's answer: no other command makes this text the reply, and no query
# line or count can be it, so it marks "nothing answered since".
_SENTINEL = b"FUNCTIONS:new"
_INT_MIN, _INT_MAX = -(2 ** 31), 2 ** 31 - 1


class Error(Exception):
    """The base of the errors this package defines, so that one except
    clause takes them all; each also derives from the built-in exception
    that fits it."""


class MalformedQuery(Error, ValueError):
    """The module could not take a GETNET or GETMARKER command apart."""


class NoGraph(Error, RuntimeError):
    """The call needs an active graph; make one with new_graph()."""


class NoMarker(Error, LookupError):
    """way(): no marker has the value asked for. `end` is "start" or "goal",
    `value` the value as given (the start is checked first)."""

    def __init__(self, end: str, value: Text) -> None:
        super().__init__(end, value)
        self.end = end
        self.value = value

    def __str__(self) -> str:
        return f"no marker has the {self.end} value {self.value!r}"


class LoadError(Error, OSError):
    """The Korvo module could not be loaded, or the file is not one. The
    message says where the module was looked for and how to name it."""


class Ends(enum.IntFlag):
    """Where an element carries arrows: bit 0 the first end, bit 1 the
    second. A link leads from first to second with SECOND alone, from
    second to first with FIRST alone, and nowhere with NONE or BOTH."""

    NONE = 0
    FIRST = 1
    SECOND = 2
    BOTH = 3


class Link(NamedTuple):
    """A link as the module holds it (or, from links(), as seen from the
    side the pattern names)."""

    first: int
    ends: Ends
    label: str
    second: int

    @property
    def leads(self) -> Optional[Tuple[int, int]]:
        """(from unit, to unit) for a link that GETWAY follows, else None."""
        if self.ends == Ends.SECOND:
            return (self.first, self.second)
        if self.ends == Ends.FIRST:
            return (self.second, self.first)
        return None


class Marker(NamedTuple):
    """A marker: a label and a value on one unit, with two arrow flags."""

    unit: int
    ends: Ends
    label: str
    value: str


_Text = TypeVar("_Text", str, bytes)


def quote(text: _Text) -> _Text:
    """The quoted form in which commands take any text: backslashes and double
    quotes escaped by a backslash, the whole in double quotes. Takes and gives
    str or bytes alike."""
    if isinstance(text, bytes):
        return b'"' + text.replace(b"\\", b"\\\\").replace(b'"', b'\\"') + b'"'
    if not isinstance(text, str):
        raise TypeError(f"quote() takes str or bytes, not {type(text).__name__}")
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def _library_name() -> str:
    return "korvo.dll" if sys.platform == "win32" else "libkorvo.so"


def _recorded_path() -> Optional[pathlib.Path]:
    """The module path that module_path.txt beside this file records (see
    _installed_path), whether or not the file is there; None without one."""
    here = pathlib.Path(__file__).resolve().parent
    try:
        recorded = (here / "module_path.txt").read_text(encoding="utf-8").strip()
    except OSError:
        return None
    path = pathlib.Path(recorded)
    return path if path.is_absolute() else (here / path).resolve()


def _installed_path() -> Optional[str]:
    """The module of the installation this package belongs to, as recorded in
    module_path.txt beside this file (a path relative to this folder, written
    by `cmake --install`, or an absolute one, written when pip installed the
    package from an installation); None without one."""
    path = _recorded_path()
    return str(path) if path is not None and path.is_file() else None


def default_path() -> str:
    """$KORVO_MODULE if set, else the installation's module if this package
    came with one, else the platform's file name of the module, which the
    system's loader looks up by its own rules."""
    return os.environ.get("KORVO_MODULE") or _installed_path() or _library_name()


def _is_decimal(data: bytes) -> bool:
    return data.isdigit() and data.isascii()


def _unload(handle: int) -> None:
    import _ctypes

    getattr(_ctypes, "FreeLibrary" if sys.platform == "win32" else "dlclose")(handle)


def _send_closed(command: bytes) -> None:
    raise ValueError("the Korvo module is closed")


def _recv_closed() -> bytes:
    raise ValueError("the Korvo module is closed")


class _Fields:
    """Reads the fields of one result line (bytes) in the order the module
    wrote them: units as decimal text, ends as one byte, texts quoted."""

    def __init__(self, line: bytes) -> None:
        self._line = line
        self._at = 0

    def _fail(self) -> NoReturn:
        raise ValueError(f"unexpected result line {self._line!r}")

    def _separator(self) -> None:
        if self._at < len(self._line):
            if self._line[self._at:self._at + 1] != b",":
                self._fail()
            self._at += 1

    def unit(self) -> int:
        end = self._line.find(b",", self._at)
        end = len(self._line) if end < 0 else end
        try:
            value = int(self._line[self._at:end])
        except ValueError:
            self._fail()
        self._at = end
        self._separator()
        return value

    def arrow(self) -> bool:
        byte = self._line[self._at:self._at + 1]
        if byte not in (b"<", b">", b"-"):
            self._fail()
        self._at += 1
        self._separator()
        return byte != b"-"

    def text(self) -> bytes:
        if self._line[self._at:self._at + 1] != b'"':
            self._fail()
        out = bytearray()
        at = self._at + 1
        while True:
            byte = self._line[at:at + 1]
            if not byte:
                self._fail()
            if byte == b'"':
                break
            if byte == b"\\":
                at += 1
                byte = self._line[at:at + 1]
                if not byte:
                    self._fail()
            out += byte
            at += 1
        self._at = at + 1
        self._separator()
        return bytes(out)

    def done(self) -> None:
        if self._at != len(self._line):
            self._fail()


# Every handle on one library shares the module's one state, and the loader
# gives one handle for one loaded library however its file was named (a copy
# of the file is another library, with a state of its own). So the lock
# belongs to the handle: handle -> [lock, number of open Modules on it].
_module_locks: Dict[int, List[Any]] = {}
# Guards _module_locks and pairs each load or unload with its entry there.
_loading = threading.Lock()

# Printable ASCII: the commands' own bytes, which an encoding must keep.
_ASCII = bytes(range(32, 127))


def _checked_encoding(encoding: str) -> str:
    """`encoding` if it is a text encoding that keeps ASCII as it is, since
    the command words and punctuation are ASCII; else LookupError (unknown
    or not a text encoding) or ValueError (UTF-16, for one)."""
    if not isinstance(encoding, str):
        raise TypeError(f"encoding must be str, not {type(encoding).__name__}")
    codecs.lookup(encoding)
    try:
        kept = _ASCII.decode("ascii").encode(encoding) == _ASCII
    except LookupError:
        raise LookupError(f"{encoding!r} is not a text encoding") from None
    if not kept:
        raise ValueError(f"encoding {encoding!r} does not keep ASCII as it is, "
                         "which the module's commands need")
    return encoding


def _source_tree_module() -> Optional[pathlib.Path]:
    """The module of the build tree next to this package, when the package is
    used from the source tree (bindings/python/korvo) and the tree is built."""
    root = pathlib.Path(__file__).resolve().parents[3]
    if not (root / "bindings" / "python" / "korvo").is_dir():
        return None
    built = root / "build" / "bin" / _library_name()
    return built if built.is_file() else None


def _load_failure(path: str, given: Optional[PathText], error: OSError) -> str:
    """The text of the LoadError for a module that failed to load: what the
    loader said, where the module was looked for, and how to name it."""
    name = _library_name()
    lines = [f"cannot load the Korvo module {path!r}: {error}"]
    if given is not None:
        lines.append("It was the path given to korvo.open().")
    elif os.environ.get("KORVO_MODULE"):
        lines.append("It was $KORVO_MODULE.")
    else:
        lines.append("Looked for: korvo.open() was given no path; $KORVO_MODULE is not set;")
        recorded = _recorded_path()
        if recorded is None:
            lines.append("  this package records no installation's module (no module_path.txt);")
        else:
            lines.append(f"  this package's module_path.txt names {str(recorded)!r}, which is"
                         " not there (was the installation moved?);")
    if os.sep not in path and "/" not in path:
        if sys.platform == "win32":
            lines.append(f"  the system loader found no {name} beside python.exe or in the"
                         " system folders (Python does not search PATH for it).")
        else:
            folders = os.environ.get("LD_LIBRARY_PATH") or "not set"
            lines.append(f"  the system loader found no {name} on LD_LIBRARY_PATH ({folders})"
                         " or in the system's library folders.")
    lines.append(f'Name the module: korvo.open("/path/to/{name}"), or set'
                 f" KORVO_MODULE=/path/to/{name}, or put its folder on"
                 + (" the loader's path." if sys.platform == "win32" else " LD_LIBRARY_PATH."))
    built = _source_tree_module()
    if built is not None:
        lines.append(f"This source tree has a built module: KORVO_MODULE={built}")
    if sys.platform == "win32" and sys.maxsize > 2 ** 32:
        lines.append("korvo.dll is a 32-bit DLL and this Python is 64-bit: use a 32-bit Python.")
    return "\n".join(lines)


_Method = TypeVar("_Method", bound=Callable[..., Any])


def _locked(method: _Method) -> _Method:
    """Runs a Module method under its module's lock, on an open Module."""
    @functools.wraps(method)
    def call(self: "Module", *args: Any, **kwargs: Any) -> Any:
        with self._lock:
            self._check_open()
            return method(self, *args, **kwargs)
    return call  # type: ignore[return-value]


class Module:
    """A loaded Korvo module: the raw channel (send, recv, recv_bytes, query)
    and typed calls over it. Also a context manager that closes it. Safe to
    share between threads (see `lock`)."""

    def __init__(self, path: Optional[PathText] = None, encoding: str = "utf-8") -> None:
        self.encoding = _checked_encoding(encoding)
        self.path = os.fspath(path) if path is not None else default_path()
        with _loading:
            # The exports use the platform's plain C calling convention (cdecl
            # on 32-bit Windows too), which is what CDLL calls. CDLL lets go
            # of the interpreter lock during a call, hence the module lock.
            try:
                library = ctypes.CDLL(self.path)
            except OSError as error:
                raise LoadError(_load_failure(self.path, path, error)) from None
            try:
                send, recv = library.SendString, library.RecvString
            except AttributeError as missing:
                _unload(library._handle)
                raise LoadError(f"{self.path} is not a Korvo module: {missing}") from None
            entry = _module_locks.setdefault(library._handle, [threading.RLock(), 0])
            entry[1] += 1
        self._library: Optional[ctypes.CDLL] = library
        self._lock: threading.RLock = entry[0]
        send.argtypes = [ctypes.c_char_p]
        send.restype = None
        # c_char_p copies the text into bytes at once: the module's pointer
        # is valid only until the next call.
        recv.argtypes = []
        recv.restype = ctypes.c_char_p
        self._send: Callable[[bytes], None] = send
        self._recv: Callable[[], bytes] = recv
        # Once a graph is active one always is, so a True here stays true.
        self._has_graph = False

    # -- life ---------------------------------------------------------------

    @property
    def lock(self) -> threading.RLock:
        """The lock of the loaded module, shared by every Module on the same
        library. Each call holds it; hold it yourself (`with k.lock:`) around
        a raw send() and the recv() calls that read its answer, so that no
        other thread's call comes between them."""
        return self._lock

    def close(self) -> None:
        """Lets go of the library. Its state is gone once nothing else in the
        process holds the same file open. Further calls raise ValueError."""
        with self._lock:
            if self._library is None:
                return
            handle = self._library._handle
            # Never a call into an unloaded library, even from a path that
            # forgot to check.
            self._library, self._send, self._recv = None, _send_closed, _recv_closed
            with _loading:
                entry = _module_locks[handle]
                entry[1] -= 1
                if entry[1] == 0:
                    del _module_locks[handle]
                _unload(handle)

    @property
    def closed(self) -> bool:
        return self._library is None

    def __enter__(self) -> "Module":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def _check_open(self) -> None:
        if self._library is None:
            raise ValueError("the Korvo module is closed")

    # -- raw channel ----------------------------------------------------------

    def _bytes(self, text: Text, name: str = "command") -> bytes:
        if isinstance(text, str):
            data = text.encode(self.encoding, "surrogateescape")
        elif isinstance(text, bytes):
            data = text
        else:
            raise TypeError(f"{name} must be str or bytes, not {type(text).__name__}")
        if b"\0" in data:
            raise ValueError(f"a text sent to the module cannot hold a zero byte ({name})")
        return data

    def _text(self, data: bytes) -> str:
        return data.decode(self.encoding, "surrogateescape")

    @_locked
    def send(self, command: Text) -> None:
        """Carries out one command (str or bytes). Returns nothing: the
        module never reports errors, and most commands do not answer."""
        self._send(self._bytes(command))

    @_locked
    def recv_bytes(self) -> bytes:
        """The next answer text as bytes: the next pending query text if any,
        else the current reply again."""
        return self._recv()

    def recv(self) -> str:
        """The next answer text, decoded with `encoding`."""
        return self._text(self.recv_bytes())

    def _settle(self) -> None:
        """Drains any pending query texts and leaves HELP's answer as the
        reply, so that a command that answers nothing shows as the sentinel."""
        self._check_open()
        while True:
            self._send(b"HELP")
            if self._recv() == _SENTINEL:
                return

    def _answer_lines(self, data: bytes) -> List[bytes]:
        """Sends a GETNET or GETMARKER command after _settle() and returns its
        result lines (bytes) in the order the elements were added."""
        self._settle()
        self._send(data)
        count = self._recv()
        if count == _SENTINEL or not _is_decimal(count):
            raise MalformedQuery(f"the module could not take {data!r} apart")
        lines = [self._recv() for _ in range(int(count))]
        # The module hands the lines over from the last found to the first.
        lines.reverse()
        return lines

    @_locked
    def query(self, command: Text) -> List[str]:
        """Sends a GETNET or GETMARKER command and returns its result lines as
        the module wrote them, in the order the elements were added.

        Raises MalformedQuery when the module cannot take the command apart.
        Without an active graph the answer is []. Texts still pending from an
        earlier query are read and dropped first."""
        data = self._bytes(command)
        if not (data.startswith(b"GETNET") or data.startswith(b"GETMARKER")):
            raise ValueError("query() takes GETNET and GETMARKER commands")
        return [self._text(line) for line in self._answer_lines(data)]

    # -- graphs and units -----------------------------------------------------

    def _number_reply(self, command: bytes) -> bytes:
        self._settle()
        self._send(command)
        return self._recv()

    @property
    @_locked
    def active_graph(self) -> int:
        """The active graph's number; 0 before the first new_graph()."""
        number = int(self._number_reply(b"getActivNumber"))
        if number > 0:
            self._has_graph = True
        return number

    @_locked
    def new_graph(self) -> int:
        """Creates an empty graph, makes it the active one and returns its
        number. Earlier graphs stay in memory but cannot be reached again."""
        self.send("new")
        return self.active_graph

    def _need_graph(self) -> None:
        if not self._has_graph and self.active_graph == 0:
            raise NoGraph("no active graph: call new_graph() first")

    @_locked
    def new_unit(self) -> int:
        """A unit number that the active graph does not use yet."""
        self._need_graph()
        answer = self._number_reply(b"getNewUnitNumber")
        if not answer:
            raise OverflowError("the active graph has no unit numbers left")
        return int(answer)

    # -- building -------------------------------------------------------------

    @staticmethod
    def _unit(value: int, name: str, pattern: bool = False) -> bytes:
        if isinstance(value, bool) or not isinstance(value, int):
            raise TypeError(f"{name} must be an int, not {type(value).__name__}")
        low = 0 if pattern else _INT_MIN
        if not low <= value <= _INT_MAX:
            if pattern and value < 0:
                raise ValueError(f"{name}={value}: the module cannot look for a negative unit")
            raise ValueError(f"{name}={value} is outside the module's unit numbers")
        return str(value).encode("ascii")

    def _quoted(self, text: Text, name: str) -> bytes:
        return quote(self._bytes(text, name))

    @staticmethod
    def _ends(ends: int) -> Tuple[bytes, bytes]:
        if isinstance(ends, bool) or not isinstance(ends, int) or not 0 <= ends <= 3:
            raise ValueError(f"ends={ends!r}: give an Ends value")
        ends = Ends(ends)
        return (b"<" if ends & Ends.FIRST else b"-"), (b">" if ends & Ends.SECOND else b"-")

    @_locked
    def add_link(self, first: int, label: Text, second: int, ends: int = Ends.SECOND) -> None:
        """Adds a link between units `first` and `second` to the active graph.
        By default it carries an arrow at its second end, so it leads from
        `first` to `second`; `ends` gives other arrows."""
        first_end, second_end = self._ends(ends)
        command = b"NET(%s,%s,%s,%s,%s)" % (self._unit(first, "first"), first_end,
                                           self._quoted(label, "label"), second_end,
                                           self._unit(second, "second"))
        self._need_graph()
        self._send(command)

    @_locked
    def add_marker(self, unit: int, label: Text, value: Text, ends: int = Ends.NONE) -> None:
        """Adds a marker with `label` and `value` on `unit` to the active graph."""
        first_end, second_end = self._ends(ends)
        command = b"MARKER(%s,%s,%s,%s,%s)" % (self._unit(unit, "unit"), first_end,
                                              self._quoted(label, "label"), second_end,
                                              self._quoted(value, "value"))
        self._need_graph()
        self._send(command)

    # -- queries --------------------------------------------------------------

    @staticmethod
    def _end_slot(arrow: Optional[bool], name: str, mark: bytes) -> bytes:
        if arrow is None:
            return b""
        if not isinstance(arrow, bool):
            raise TypeError(f"{name} must be True, False or None")
        return mark if arrow else b"-"

    @_locked
    def links(self, first: Optional[int] = None, first_arrow: Optional[bool] = None,
              label: Optional[Text] = None, second_arrow: Optional[bool] = None,
              second: Optional[int] = None) -> List[Link]:
        """The links of the active graph that fit the pattern, in the order
        they were added. Each argument left None matches anything; the
        others must match (units as int, the arrows as bool, the label as
        text). A link that touches a given unit with its other end is
        matched and returned turned round, as seen from the pattern's side:
        with `first` given, every Link has that `first`."""
        fields = [b"" if first is None else self._unit(first, "first", pattern=True),
                  self._end_slot(first_arrow, "first_arrow", b"<"),
                  b"" if label is None else self._quoted(label, "label"),
                  self._end_slot(second_arrow, "second_arrow", b">"),
                  b"" if second is None else self._unit(second, "second", pattern=True)]
        self._need_graph()
        found = []
        for line in self._answer_lines(b"GETNET(" + b",".join(fields) + b")"):
            read = _Fields(line)
            unit1 = read.unit() if first is None else first
            arrow1 = read.arrow() if first_arrow is None else first_arrow
            text = self._text(read.text()) if label is None else self._text(self._bytes(label))
            arrow2 = read.arrow() if second_arrow is None else second_arrow
            unit2 = read.unit() if second is None else second
            read.done()
            found.append(Link(unit1, Ends(arrow1 | arrow2 << 1), text, unit2))
        return found

    @_locked
    def markers(self, unit: Optional[int] = None, first_arrow: Optional[bool] = None,
                label: Optional[Text] = None, second_arrow: Optional[bool] = None,
                value: Optional[Text] = None) -> List[Marker]:
        """The markers of the active graph that fit the pattern, in the order
        they were added; None matches anything, as in links()."""
        fields = [b"" if unit is None else self._unit(unit, "unit", pattern=True),
                  self._end_slot(first_arrow, "first_arrow", b"<"),
                  b"" if label is None else self._quoted(label, "label"),
                  self._end_slot(second_arrow, "second_arrow", b">"),
                  b"" if value is None else self._quoted(value, "value")]
        self._need_graph()
        found = []
        for line in self._answer_lines(b"GETMARKER(" + b",".join(fields) + b")"):
            read = _Fields(line)
            at = read.unit() if unit is None else unit
            arrow1 = read.arrow() if first_arrow is None else first_arrow
            text = self._text(read.text()) if label is None else self._text(self._bytes(label))
            arrow2 = read.arrow() if second_arrow is None else second_arrow
            held = self._text(read.text()) if value is None else self._text(self._bytes(value))
            read.done()
            found.append(Marker(at, Ends(arrow1 | arrow2 << 1), text, held))
        return found

    @_locked
    def way(self, start: Text, goal: Text) -> Optional[List[int]]:
        """A shortest chain of units, following the arrows of links, from a
        unit with a marker whose value is `start` to one with a marker whose
        value is `goal`; None when there is none. Raises NoMarker when no
        marker has the start value or none has the goal value."""
        command = b"GETWAY(%s,%s)" % (self._quoted(start, "start"), self._quoted(goal, "goal"))
        self._need_graph()
        self._settle()
        self._send(command)
        answer = self._recv()
        if answer == b"NOWAY":
            return None
        if answer == _SENTINEL:
            # The command is well formed and a graph is active, so the module
            # left its reply as it was because a value has no marker.
            if not self._answer_lines(b"GETMARKER(,,,,%s)" % self._quoted(start, "start")):
                raise NoMarker("start", start)
            raise NoMarker("goal", goal)
        if answer == b"0":
            # "0" is the answer both without a graph and for the chain of
            # unit 0 alone, which needs a start marker on unit 0.
            return [0] if self.markers(unit=0, value=start) else None
        return [int(unit) for unit in answer.split(b",")]

    @_locked
    def to_networkx(self) -> Any:
        """The active graph as a networkx.MultiDiGraph. Every unit that an
        element names is a node, with its markers as the node attribute
        "markers". Every link is an edge with the attributes "label",
        "ends" and "leads" (whether GETWAY follows it); a link that leads
        somewhere points the way it leads, any other from first to second.
        So the graph that GETWAY searches is
        networkx.subgraph_view(g, filter_edge=lambda u, v, k: g.edges[u, v, k]["leads"])."""
        try:
            import networkx
        except ImportError:
            raise ImportError("to_networkx() needs networkx (Debian: python3-networkx)") from None
        graph = networkx.MultiDiGraph()
        for marker in self.markers():
            graph.add_node(marker.unit)
            graph.nodes[marker.unit].setdefault("markers", []).append(marker)
        for link in self.links():
            leads = link.leads
            tail, head = leads if leads else (link.first, link.second)
            graph.add_edge(tail, head, label=link.label, ends=link.ends, leads=leads is not None,
                           link=link)
        for node in graph.nodes:
            graph.nodes[node].setdefault("markers", [])
        return graph


def open(path: Optional[PathText] = None,  # noqa: A001 (korvo.open, like io.open)
         encoding: str = "utf-8") -> Module:
    """Loads the module (see default_path() for where it is looked for) and
    returns it as a Module, for use in a with statement. Raises LoadError
    when the module cannot be loaded, LookupError for an unknown encoding and
    ValueError for one that does not keep ASCII as it is."""
    return Module(path, encoding)
