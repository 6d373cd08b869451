"""Korvo from Python, through ctypes only.

Loads a build of the Korvo module (libkorvo.so, or the 32-bit korvo.dll
under a 32-bit Python on Windows) and talks to it through its two exports:

    >>> import korvo
    >>> k = korvo.Module("/path/to/libkorvo.so")
    >>> k.send("new")
    >>> k.send("NET(1,-,road,>,2)")
    >>> k.send("NET(2,-,rail,>,3)")
    >>> k.query("GETNET(,,,,)")
    ['1,-,"road",>,2', '2,-,"rail",>,3']
    >>> k.send("getActivNumber"); k.recv()
    '1'

Texts are bytes to the module. `send` takes bytes as they are, and str
encoded with the module's `encoding` ("utf-8" unless given; pass "cp1251" for
Windows-1251 texts such as the module's help). `recv` and `query` return str
decoded the same way, with undecodable bytes kept as surrogate escapes, so
`send(recv())` always gives back the module's bytes; `recv_bytes` returns the
bytes themselves.

One library file gives one module state per process: loading the same path
twice gives the same state. To get a fresh state, load a copy of the file.
Calls must not overlap; the module takes no locks.
"""

import ctypes
import os
import sys

__all__ = ["Module", "MalformedQuery", "quote", "default_path"]


class MalformedQuery(ValueError):
    """The module could not take a GETNET or GETMARKER command apart."""


def quote(text):
    """The quoted form in which commands take any text: backslashes and double
    quotes escaped by a backslash, the whole in double quotes. Takes and gives
    str or bytes alike."""
    if isinstance(text, bytes):
        return b'"' + text.replace(b"\\", b"\\\\").replace(b'"', b'\\"') + b'"'
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def default_path():
    """$KORVO_MODULE if set, else the platform's file name of the module,
    which the system's loader looks up by its own rules."""
    if os.environ.get("KORVO_MODULE"):
        return os.environ["KORVO_MODULE"]
    return "korvo.dll" if sys.platform == "win32" else "libkorvo.so"


def _is_decimal(data):
    return data.isdigit() and data.isascii()


class Module:
    """A loaded Korvo module and its two exports."""

    def __init__(self, path=None, encoding="utf-8"):
        self.path = path or default_path()
        self.encoding = encoding
        # The exports use the platform's plain C calling convention (cdecl
        # on 32-bit Windows too), which is what CDLL calls.
        self._library = ctypes.CDLL(self.path)
        try:
            self._send = self._library.SendString
            self._recv = self._library.RecvString
        except AttributeError as missing:
            raise OSError(f"{self.path} is not a Korvo module: {missing}") from None
        self._send.argtypes = [ctypes.c_char_p]
        self._send.restype = None
        # c_char_p copies the text into bytes at once: the module's pointer
        # is valid only until the next call.
        self._recv.argtypes = []
        self._recv.restype = ctypes.c_char_p

    def _bytes(self, command):
        data = command if isinstance(command, bytes) else command.encode(self.encoding,
                                                                         "surrogateescape")
        if b"\0" in data:
            raise ValueError("a command cannot hold a zero byte")
        return data

    def _text(self, data):
        return data.decode(self.encoding, "surrogateescape")

    def send(self, command):
        """Carries out one command (str or bytes). Returns nothing: the
        module never reports errors, and most commands do not answer."""
        self._send(self._bytes(command))

    def recv_bytes(self):
        """The next answer text as bytes: the next pending query text if any,
        else the current reply again."""
        return self._recv()

    def recv(self):
        """The next answer text, decoded with `encoding`."""
        return self._text(self.recv_bytes())

    def query(self, command):
        """Sends a GETNET or GETMARKER command and returns its result lines in
        the order the elements were added (the module hands them over from
        the last to the first, after the count, which this reads first).

        Raises MalformedQuery when the module cannot take the command apart;
        to tell, the reply is first set to HELP's answer, which is never a
        count. Without an active graph the answer is []. Expects no texts of
        an earlier query to be pending (query() itself always reads to the
        end)."""
        data = self._bytes(command)
        if not (data.startswith(b"GETNET") or data.startswith(b"GETMARKER")):
            raise ValueError("query() takes GETNET and GETMARKER commands")
        self._send(b"HELP")
        sentinel = self._recv()
        self._send(data)
        count = self._recv()
        if count == sentinel or not _is_decimal(count):
            raise MalformedQuery(f"the module could not take {command!r} apart")
        lines = [self._recv() for _ in range(int(count))]
        lines.reverse()
        return [self._text(line) for line in lines]
