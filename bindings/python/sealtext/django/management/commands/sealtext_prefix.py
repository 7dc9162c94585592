"""manage.py sealtext_prefix: marks the stored Sealtext values of a password column for Django.

A bare digest (exactly 32 upper-case hexadecimal digits) becomes ``sealtext$`` and the digits; a
wrapped value as ``sealtext wrap`` writes it (``$sealtext-argon2id$v=19$…``, well formed) becomes
``sealtext_argon2id`` and the value. Every other value (Django's own hashers, a lower-case digest,
a value already marked) is left as it is. Until they are marked, Django takes a bare digest for its
own unsalted MD5 and a wrapped value for an unknown hasher, and no password matches either.
"""

import sealtext

from ...hashers import DIGEST_PREFIX, WRAPPED_PREFIX
from ..rows import RowCommand


class Command(RowCommand):
    help = ("Marks the bare Sealtext digests (32 upper-case hexadecimal digits) of a password column as "
            "sealtext$... and its wrapped values ($sealtext-argon2id$...) as sealtext_argon2id$..., in batches of "
            "one transaction each; run it again to go on after a stop.")
    verb = "prefixed"

    def change(self, values):
        prefixes = {"digest": DIGEST_PREFIX, "wrapped": WRAPPED_PREFIX}
        return [prefixes[form] + value if (form := sealtext.identify(value)) in prefixes else None
                for value in values]
