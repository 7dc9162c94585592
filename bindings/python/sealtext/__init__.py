"""Sealtext digests of passwords, and Argon2id wrapping of stored digests.

    >>> import sealtext
    >>> sealtext.digest("password")
    '9A8C499738971C6E25C1C5558288D28F'

The password is converted to a Windows code page (936, GBK, unless ``codepage`` says otherwise)
and digested with an MD5 engine that starts from chaining values of its own. These digests are
unsalted and fast: ``wrap`` turns a stored one into an Argon2id string that ``verify`` and
``verify_wrapped`` check a password against. ``sealtext.dask`` wraps large files of them on a
Dask cluster.

Errors the digest raises are ``SealtextError`` (a ValueError) with the run-time error number in
``.number``: 5 for a bad argument, an unknown code page or a malformed stored value, 6 for a
password whose code-page form has 32,768 bytes or more, 7 when Argon2id cannot have its memory.
A wrapped value that asks for more than the verification's limits is ``SealtextLimitError``, a
``SealtextError`` (number 5) that says which limit (``.limit``), what the value asked
(``.asked``) and what the limit allows (``.allowed``). No message ever shows a password.
"""

from typing import Iterable, List, NamedTuple, Optional

from . import _sealtext
from ._sealtext import SealtextError, SealtextLimitError

__all__ = ["SealtextError", "digest", "digest_many", "read_stored_digests", "verify", "verify_wrapped", "wrap",
           "SealtextLimitError"]

# What a wrapped value may ask of a verification: every value real deployments store.
MAX_MEMORY_KIB = 262144
MAX_PASSES = 10
MAX_LANES = 16


def digest(password: str, codepage: int = 936) -> str:
    """The 32 upper-case hexadecimal digits of the password's digest in the Windows code page."""
    return _sealtext.digest(password, codepage)


def digest_many(passwords: Iterable[str], codepage: int = 936) -> List[Optional[str]]:
    """``digest()`` of every password, in order, in one call on the CPU's SIMD lanes.

    The interpreter lock is released while the digests are made, so other threads run meanwhile. A
    password that fails (too long) gives None in its place; the call does not raise for it. An item
    that is not a str is a TypeError, and an unknown code page an error 5, for the whole call.
    """
    return _sealtext.digest_many(passwords, codepage)


def verify(
    password: str,
    digest: str,
    *,
    codepage: int = 936,
    max_memory_kib: int = MAX_MEMORY_KIB,
    max_passes: int = MAX_PASSES,
    max_lanes: int = MAX_LANES,
) -> bool:
    """Whether the password matches the stored value: a digest text (either case) or a wrapped
    value from ``wrap()``. Compared in constant time; a wrapped value costs its Argon2id, without
    the interpreter lock. A wrapped value asking for more memory (KiB), passes or lanes than the
    limits is ``SealtextLimitError``, refused before any of it is taken."""
    return _sealtext.verify(password, digest, codepage, max_memory_kib, max_passes, max_lanes)


def verify_wrapped(
    password: str,
    wrapped: str,
    *,
    codepage: int = 936,
    max_memory_kib: int = MAX_MEMORY_KIB,
    max_passes: int = MAX_PASSES,
    max_lanes: int = MAX_LANES,
) -> bool:
    """Whether the password matches a wrapped value. Anything but a wrapped value is error 5, so
    that a bare digest can never stand in for the Argon2id the caller counts on. The limits are
    those of ``verify()``."""
    return _sealtext.verify_wrapped(password, wrapped, codepage, max_memory_kib, max_passes, max_lanes)


def wrap(digest: str, *, memory_kib: int = 19456, iterations: int = 2, parallelism: int = 1) -> str:
    """The stored digest text wrapped in Argon2id (libargon2) with 16 random bytes of salt:
    ``$sealtext-argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>``. The defaults are OWASP's; the
    parameters are recorded in the text. Runs without the interpreter lock."""
    return _sealtext.wrap(digest, memory_kib, iterations, parallelism)


class StoredDigestLine(NamedTuple):
    """What ``read_stored_digests`` gives for a line of a file of stored digests: ``id`` and ``digest`` (32 upper-case digits) when it was
    accepted, else ``fault``, the reason, which never quotes the line."""

    line: int  # from 1
    id: bytes  # a bare digest's ID is its line number
    digest: str
    fault: Optional[str]


def read_stored_digests(data: bytes, *, first_line: int = 1, file_start: bool = True) -> List[StoredDigestLine]:
    """The ``ID<TAB>DIGEST`` (or bare ``DIGEST``) lines of ``data`` as ``sealtext wrap`` and
    ``sealtext audit`` read them, empty lines passed over. ``data`` holds whole lines of a file, the
    first of them line ``first_line``; a UTF-8 byte order mark is passed over only at the start of
    the file (``file_start``)."""
    return [StoredDigestLine(*line) for line in _sealtext.read_stored_digests(data, first_line, file_start)]
