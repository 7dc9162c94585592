# The compiled part of the package. Its functions take their arguments by position only and check
# their types themselves; sealtext/__init__.py gives them their defaults and keywords.
from typing import Iterable, List, Optional, Tuple

class SealtextError(ValueError):
    """A password or stored value the digest cannot take.

    number: 5 for a bad argument, an unknown code page or a malformed stored value; 6 for a
    password whose code-page form has 32,768 bytes or more; 7 when Argon2id cannot have its memory.
    """

    number: int

class SealtextUndigestibleError(SealtextError):
    """A password that cannot be digested (number 6: too long) or a wrapped value over the
    verification's limits (SealtextLimitError): a login takes it as no match."""

class SealtextLimitError(SealtextUndigestibleError):
    """A wrapped value asking for more than the verification's limits, refused before any of it is
    taken: number 5, limit 'memory_kib', 'passes' or 'lanes', what it asked and what is allowed."""

    limit: str
    asked: int
    allowed: int

def digest(password: str, codepage: int, /) -> str: ...
def digest_many(passwords: Iterable[str], codepage: int, /) -> List[Optional[str]]: ...
def verify(
    password: str, stored: str, codepage: int, max_memory_kib: int, max_passes: int, max_lanes: int, /
) -> bool: ...
def verify_wrapped(
    password: str, wrapped: str, codepage: int, max_memory_kib: int, max_passes: int, max_lanes: int, /
) -> bool: ...
def wrap(digest: str, memory_kib: int, iterations: int, parallelism: int, salt: Optional[bytes], /) -> str: ...
def identify(value: object, /) -> Optional[str]: ...
def parse_wrapped(value: str, /) -> Tuple[int, int, int, bytes, bytes]: ...
def read_stored_digests(data: bytes, first_line: int, file_start: bool, /) -> List[Tuple[int, bytes, str, Optional[str]]]: ...
