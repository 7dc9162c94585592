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
(``.asked``) and what the limit allows (``.allowed``). Both a password too long to digest
(number 6) and a ``SealtextLimitError`` are ``SealtextUndigestibleError``: a login that catches
it alone treats what cannot be digested as no match. No message ever shows a password.

``identify`` says what a stored value is, ``parse_wrapped`` reads a wrapped value's parameters,
salt and hash, and ``needs_update`` says whether a stored value is weaker than wanted.
``sealtext.django`` and ``sealtext.passlib`` bring both stored forms to those frameworks.
"""

import warnings
from typing import Iterable, List, NamedTuple, Optional

from . import _sealtext
from ._sealtext import SealtextError, SealtextLimitError, SealtextUndigestibleError

__all__ = ["SealtextError", "digest", "digest_many", "read_stored_digests", "verify", "verify_wrapped", "wrap",
           "SealtextLimitError", "SealtextUndigestibleError", "identify", "parse_wrapped", "needs_update",
           "WrappedValue"]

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


_NO_VALUE = object()


def verify(
    password: str,
    stored: str = _NO_VALUE,  # type: ignore[assignment]
    *,
    codepage: int = 936,
    max_memory_kib: int = MAX_MEMORY_KIB,
    max_passes: int = MAX_PASSES,
    max_lanes: int = MAX_LANES,
    digest: str = _NO_VALUE,  # type: ignore[assignment]
) -> bool:
    """Whether the password matches the stored value: a digest text (either case) or a wrapped
    value from ``wrap()``. Compared in constant time; a wrapped value costs its Argon2id, without
    the interpreter lock. A wrapped value asking for more memory (KiB), passes or lanes than the
    limits is ``SealtextLimitError``, refused before any of it is taken; it and a password too long
    to digest are ``SealtextUndigestibleError``, which a login can take as no match.

    ``digest=`` is the older name of ``stored`` and still works (with a DeprecationWarning)."""
    if digest is not _NO_VALUE:
        if stored is not _NO_VALUE:
            raise TypeError("verify() takes the stored value once: give stored or digest, not both")
        warnings.warn("verify(digest=...) is now verify(stored=...)", DeprecationWarning, stacklevel=2)
        stored = digest
    if stored is _NO_VALUE:
        raise TypeError("verify() missing the stored value (stored)")
    return _sealtext.verify(password, stored, codepage, max_memory_kib, max_passes, max_lanes)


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


def wrap(digest: str, *, memory_kib: int = 19456, iterations: int = 2, parallelism: int = 1,
         salt: Optional[bytes] = None) -> str:
    """The stored digest text wrapped in Argon2id (libargon2) with 16 random bytes of salt:
    ``$sealtext-argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>``. The defaults are OWASP's; the
    parameters are recorded in the text. ``salt``, exactly 16 bytes, is for a caller that must get
    one value for one salt; leave it out to have a fresh random one. Runs without the interpreter
    lock."""
    return _sealtext.wrap(digest, memory_kib, iterations, parallelism, salt)


def identify(value: object) -> Optional[str]:
    """``"digest"`` for exactly 32 upper-case hexadecimal digits, ``"wrapped"`` for a wrapped value
    in the form ``wrap()`` writes (parameters within the accepted ranges), None for anything else.
    Never raises."""
    return _sealtext.identify(value)


class WrappedValue(NamedTuple):
    """What a wrapped value records: Argon2id's memory in KiB, passes and lanes, and its 16-byte
    salt and 32-byte hash."""

    memory_kib: int
    iterations: int
    parallelism: int
    salt: bytes
    hash: bytes


def parse_wrapped(value: str) -> WrappedValue:
    """The parameters, salt and hash of a wrapped value. Anything else is ``SealtextError`` 5
    (a str that is not one) or TypeError (not a str)."""
    return WrappedValue(*_sealtext.parse_wrapped(value))


def needs_update(value: str, *, memory_kib: int = 19456, iterations: int = 2, lanes: int = 1) -> bool:
    """Whether a stored value should be replaced: True for a bare digest (32 hexadecimal digits,
    either case, as ``verify`` takes it) and for a wrapped value with less memory, fewer passes or
    fewer lanes than given; False for a wrapped value that has at least all three. Anything else is
    ``SealtextError`` 5."""
    for name, number in (("memory_kib", memory_kib), ("iterations", iterations), ("lanes", lanes)):
        if type(number) is not int:
            raise TypeError(f"{name} must be int, not {type(number).__name__}")
    if isinstance(value, str) and len(value) == 32 and identify(value.upper()) == "digest":
        return True
    wrapped = parse_wrapped(value)
    return wrapped.memory_kib < memory_kib or wrapped.iterations < iterations or wrapped.parallelism < lanes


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
