# The compiled part of the package. Its functions take their arguments by position only and check
# their types themselves; sealtext/__init__.py gives them their defaults and keywords.
from typing import Iterable, List, Optional

class SealtextError(ValueError):
    """A password or stored value the digest cannot take.

    number: 5 for a bad argument, an unknown code page or a malformed stored value; 6 for a
    password whose code-page form has 32,768 bytes or more.
    """

    number: int

def digest(password: str, codepage: int, /) -> str: ...
def digest_many(passwords: Iterable[str], codepage: int, /) -> List[Optional[str]]: ...
def verify(password: str, digest: str, codepage: int, /) -> bool: ...
def verify_wrapped(password: str, wrapped: str, codepage: int, /) -> bool: ...
def wrap(digest: str, memory_kib: int, iterations: int, parallelism: int, /) -> str: ...
