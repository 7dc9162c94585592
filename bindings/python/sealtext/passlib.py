"""passlib handlers for the two stored forms of a Sealtext digest, registered on import.

    import sealtext.passlib
    from passlib.context import CryptContext

    context = CryptContext(schemes=["argon2", "sealtext_argon2id", "sealtext"], deprecated="auto")
    ok, new_hash = context.verify_and_update(password, stored)

- ``sealtext``: the bare digest, exactly 32 upper-case hexadecimal digits;
- ``sealtext_argon2id``: the wrapped value as ``sealtext.wrap()`` writes it
  (``$sealtext-argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>``), with the settings ``rounds``
  (Argon2id's passes, alias ``time_cost``), ``memory_cost`` (KiB), ``parallelism`` and a 16-byte
  ``salt``.

Both take ``codepage`` through ``using()`` (936, GBK, unless given). List them after the schemes
a context prefers and before any other scheme that takes 32 hexadecimal digits (``hex_md5``,
``nthash``, ``lmhash``, ...): ``identify`` is the first scheme that claims a value.
"""

import re

from passlib import exc
from passlib.registry import register_crypt_handler
from passlib.utils import handlers as uh
from passlib.utils.binary import b64s_decode, b64s_encode

import sealtext

__all__ = ["sealtext_digest", "sealtext_argon2id"]


def _secret_text(secret):
    """The secret as str: bytes are taken as UTF-8."""
    if isinstance(secret, bytes):
        return secret.decode("utf-8")
    return secret


def _undigestible(error):
    """passlib's own error for a password too long for the digest; other SealtextErrors as they are."""
    if error.number == 6:
        return exc.PasswordSizeError(32767, "password too long for the Sealtext digest")
    return error


def _checked_codepage(codepage):
    if type(codepage) is not int:
        raise TypeError("codepage must be int")
    sealtext.digest("", codepage)  # an unknown code page is SealtextError 5
    return codepage


class sealtext_digest(uh.StaticHandler):
    """The bare Sealtext digest: 32 upper-case hexadecimal digits, unsalted. Listed in a context
    only so that the users who still have one can log in and be moved to its default scheme."""

    name = "sealtext"
    checksum_chars = uh.UPPER_HEX_CHARS
    checksum_size = 32
    _hash_regex = re.compile(r"^[0-9A-F]{32}\Z")
    codepage = 936

    @classmethod
    def using(cls, codepage=None, **kwds):
        subcls = super().using(**kwds)
        if codepage is not None:
            subcls.codepage = _checked_codepage(codepage)
        return subcls

    def _calc_checksum(self, secret):
        try:
            return sealtext.digest(_secret_text(secret), self.codepage)
        except sealtext.SealtextUndigestibleError as error:
            raise _undigestible(error) from None


class sealtext_argon2id(uh.HasRawSalt, uh.HasRounds, uh.HasRawChecksum, uh.GenericHandler):
    """A Sealtext digest wrapped in Argon2id: the password's digest text is hashed with the
    recorded salt and parameters. Verifying refuses values that ask for more than
    ``sealtext.verify``'s limits (no password matches them)."""

    name = "sealtext_argon2id"
    ident = "$sealtext-argon2id$"
    setting_kwds = ("salt", "rounds", "memory_cost", "parallelism")
    checksum_size = 32
    default_salt_size = min_salt_size = max_salt_size = 16
    default_rounds = 2
    min_rounds = 1
    max_rounds = 16
    rounds_cost = "linear"
    memory_cost = 19456
    parallelism = 1
    codepage = 936

    @classmethod
    def using(cls, memory_cost=None, parallelism=None, time_cost=None, codepage=None, **kwds):
        if time_cost is not None:
            if "rounds" in kwds:
                raise TypeError("'time_cost' and 'rounds' are mutually exclusive")
            kwds["rounds"] = time_cost
        subcls = super().using(**kwds)
        relaxed = kwds.get("relaxed", False)
        if parallelism is not None:
            subcls.parallelism = uh.norm_integer(subcls, int(parallelism), min=1, max=16, param="parallelism",
                                                 relaxed=relaxed)
        if memory_cost is not None:
            subcls.memory_cost = uh.norm_integer(subcls, int(memory_cost), min=8 * subcls.parallelism,
                                                 max=1 << 21, param="memory_cost", relaxed=relaxed)
        subcls._check_parameters(subcls.memory_cost, subcls.default_rounds, subcls.parallelism)
        if codepage is not None:
            subcls.codepage = _checked_codepage(codepage)
        return subcls

    @classmethod
    def _check_parameters(cls, memory_cost, rounds, parallelism):
        if memory_cost < 8 * parallelism:
            raise ValueError(f"{cls.name}: memory_cost ({memory_cost}) must be at least 8 * parallelism")
        if memory_cost * rounds > 1 << 22:
            raise ValueError(f"{cls.name}: memory_cost times rounds must be at most {1 << 22}")

    def __init__(self, memory_cost=None, parallelism=None, **kwds):
        super().__init__(**kwds)
        cls = type(self)
        self.memory_cost = cls.memory_cost if memory_cost is None else memory_cost
        self.parallelism = cls.parallelism if parallelism is None else parallelism
        self._check_parameters(self.memory_cost, self.rounds, self.parallelism)

    @classmethod
    def from_string(cls, hash):
        hash = uh.to_unicode(hash, "ascii", "hash")
        if not hash.startswith(cls.ident):
            raise exc.InvalidHashError(cls)
        try:
            wrapped = sealtext.parse_wrapped(hash)
        except sealtext.SealtextError:
            raise exc.MalformedHashError(cls) from None
        return cls(memory_cost=wrapped.memory_kib, rounds=wrapped.iterations, parallelism=wrapped.parallelism,
                   salt=wrapped.salt, checksum=wrapped.hash)

    def to_string(self):
        return (f"{self.ident}v=19$m={self.memory_cost},t={self.rounds},p={self.parallelism}$"
                f"{b64s_encode(self.salt).decode('ascii')}$"
                f"{b64s_encode(self.checksum or bytes(32)).decode('ascii')}")

    def _calc_checksum(self, secret):
        try:
            digest = sealtext.digest(_secret_text(secret), self.codepage)
            wrapped = sealtext.wrap(digest, memory_kib=self.memory_cost, iterations=self.rounds,
                                    parallelism=self.parallelism, salt=self.salt)
        except sealtext.SealtextUndigestibleError as error:
            raise _undigestible(error) from None
        return b64s_decode(wrapped.rsplit("$", 1)[1].encode("ascii"))

    @classmethod
    def verify(cls, secret, hash, **context):
        uh.validate_secret(secret)
        self = cls.from_string(hash, **context)
        try:
            return sealtext.verify(_secret_text(secret), self.to_string(), codepage=self.codepage)
        except sealtext.SealtextLimitError:
            return False
        except sealtext.SealtextUndigestibleError as error:
            raise _undigestible(error) from None

    def _calc_needs_update(self, **kwds):
        cls = type(self)
        if self.memory_cost < cls.memory_cost or self.parallelism < cls.parallelism:
            return True
        return super()._calc_needs_update(**kwds)


register_crypt_handler(sealtext_digest, force=True)
register_crypt_handler(sealtext_argon2id, force=True)
