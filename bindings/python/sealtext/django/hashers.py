"""Django password hashers for the two stored forms of a Sealtext digest.

Django's ``identify_hasher`` takes a bare 32-digit value for its own unsalted MD5 and a value that
begins with ``$`` for an algorithm without a name, so each form lives in Django under a prefix:

- ``SealtextPasswordHasher``: ``sealtext$`` followed by the 32 upper-case digits;
- ``SealtextArgon2idPasswordHasher``: ``sealtext_argon2id`` followed by the wrapped value as
  ``sealtext.wrap()`` writes it (``$sealtext-argon2id$v=19$m=…``), unchanged, at most 127
  characters at any parameters the digest accepts.

Settings: ``SEALTEXT_CODEPAGE`` (936 unless set), the Windows code page the passwords were
digested in; ``SEALTEXT_ARGON2ID``, a dict with ``memory_kib``, ``iterations`` and
``parallelism`` for new wrapped values (OWASP's 19456, 2 and 1 unless set).
"""

import base64
import hashlib
import secrets

from django.conf import settings
from django.contrib.auth.hashers import BasePasswordHasher, get_hasher, mask_hash
from django.utils.translation import gettext_noop as _

import sealtext

DIGEST_PREFIX = "sealtext$"
WRAPPED_PREFIX = "sealtext_argon2id"
DEFAULT_ARGON2ID = {"memory_kib": 19456, "iterations": 2, "parallelism": 1}


def codepage():
    """The code page of ``SEALTEXT_CODEPAGE``, 936 unless set."""
    return getattr(settings, "SEALTEXT_CODEPAGE", 936)


def argon2id_parameters():
    """The parameters of ``SEALTEXT_ARGON2ID`` for new wrapped values, OWASP's unless set."""
    parameters = dict(DEFAULT_ARGON2ID)
    parameters.update(getattr(settings, "SEALTEXT_ARGON2ID", {}))
    unknown = set(parameters) - set(DEFAULT_ARGON2ID)
    if unknown:
        raise ValueError("SEALTEXT_ARGON2ID takes memory_kib, iterations and parallelism, not " +
                         ", ".join(sorted(unknown)))
    return parameters


def _password_text(password):
    """The password as str; None for bytes that are not UTF-8 (which no stored value can match)."""
    if isinstance(password, str):
        return password
    if isinstance(password, (bytes, bytearray, memoryview)):
        try:
            return bytes(password).decode("utf-8")
        except UnicodeDecodeError:
            return None
    raise TypeError("password must be str or bytes, not " + type(password).__name__)


def _salt_bytes(salt):
    """16 bytes of salt from Django's salt string: the bytes themselves when it is their unpadded
    base64 (what ``salt()`` gives and ``decode()`` returns), else BLAKE2b-128 of its UTF-8, so that
    one salt always gives one value."""
    if not isinstance(salt, str) or not salt or "$" in salt:
        raise ValueError("the salt must be a non-empty str without '$'")
    if len(salt) == 22:
        try:
            raw = base64.b64decode(salt + "==", validate=True)
        except ValueError:
            raw = None
        if raw is not None and len(raw) == 16 and _b64(raw) == salt:
            return raw
    return hashlib.blake2b(salt.encode("utf-8"), digest_size=16).digest()


def _b64(raw):
    return base64.b64encode(raw).decode("ascii").rstrip("=")


class _SealtextHasherBase(BasePasswordHasher):
    prefix = ""
    form = ""

    def _stored(self, encoded):
        """The stored value under the prefix, when it is of this hasher's form; else None."""
        if not isinstance(encoded, str) or not encoded.startswith(self.prefix):
            return None
        stored = encoded[len(self.prefix):]
        return stored if sealtext.identify(stored) == self.form else None

    def _check(self, password, stored):
        text = _password_text(password)
        if text is None or stored is None:
            return False
        try:
            return sealtext.verify(text, stored, codepage=codepage())
        except sealtext.SealtextUndigestibleError:
            # Too long to digest, or a wrapped value over the limits: no password matches it.
            return False

    def _decoded(self, encoded):
        stored = self._stored(encoded)
        if stored is None:
            raise ValueError(f"not a {self.algorithm} value")
        return stored


class SealtextPasswordHasher(_SealtextHasherBase):
    """A bare Sealtext digest, stored as ``sealtext$`` and its 32 upper-case digits.

    It is unsalted and fast: keep it in ``PASSWORD_HASHERS`` only to let the users who still have
    one log in, after a preferred hasher, which Django moves them to on their next good login.
    A failed check costs about what the preferred hasher's does (see ``harden_runtime``)."""

    algorithm = "sealtext"
    prefix = DIGEST_PREFIX
    form = "digest"

    def salt(self):
        return ""

    def encode(self, password, salt):
        if salt != "":
            raise ValueError("a Sealtext digest takes no salt")
        text = _password_text(password)
        if text is None:
            raise ValueError("the password is not UTF-8")
        return self.prefix + sealtext.digest(text, codepage())

    def decode(self, encoded):
        return {"algorithm": self.algorithm, "hash": self._decoded(encoded), "salt": None}

    def verify(self, password, encoded):
        matched = self._check(password, self._stored(encoded))
        if not matched:
            self.harden_runtime(password, encoded)
        return matched

    def safe_summary(self, encoded):
        decoded = self.decode(encoded)
        return {_("algorithm"): decoded["algorithm"], _("hash"): mask_hash(decoded["hash"], show=3)}

    def must_update(self, encoded):
        # Nothing this hasher can make of a password is better than what it has: another one
        # (the preferred) replaces it, and Django asks for that by itself.
        return False

    def harden_runtime(self, password, encoded):
        """Spends what the preferred hasher spends on a password, when this is not the preferred
        hasher: a failed check on a digest row then costs about what one on a preferred row
        does, and about what an unknown user does (Django's backend hashes once for those).
        Django calls ``harden_runtime`` only when the row's hasher is the preferred one, so
        ``verify`` calls it on every failed check itself."""
        preferred = get_hasher("default")
        if preferred.algorithm == self.algorithm:
            return
        text = _password_text(password)
        try:
            preferred.encode(text if text is not None else "", preferred.salt())
        except ValueError:
            # The preferred hasher refused the password (too long for it, say): the time
            # spent so far is all there is to spend on it.
            pass


class SealtextArgon2idPasswordHasher(_SealtextHasherBase):
    """A Sealtext digest wrapped in Argon2id: ``sealtext_argon2id`` followed by the wrapped value.

    Checked by digesting the password and running the recorded Argon2id over the digest's text.
    ``encode`` makes one from a password, ``encode_digest`` from a stored digest without its
    password (what ``manage.py sealtext_wrap`` does to every ``sealtext$`` row). The parameters
    of new values come from ``SEALTEXT_ARGON2ID``; ``must_update`` is true for a value with less
    memory, fewer passes or fewer lanes than those."""

    algorithm = "sealtext_argon2id"
    prefix = WRAPPED_PREFIX
    form = "wrapped"

    def salt(self):
        return _b64(secrets.token_bytes(16))

    def encode(self, password, salt):
        text = _password_text(password)
        if text is None:
            raise ValueError("the password is not UTF-8")
        return self.encode_digest(sealtext.digest(text, codepage()), salt)

    def encode_digest(self, digest, salt=None):
        """The value of a stored digest text (32 hexadecimal digits) wrapped with the settings'
        parameters, with the given salt or a fresh random one."""
        raw = secrets.token_bytes(16) if salt is None else _salt_bytes(salt)
        return self.prefix + sealtext.wrap(digest, salt=raw, **argon2id_parameters())

    def decode(self, encoded):
        wrapped = sealtext.parse_wrapped(self._decoded(encoded))
        return {
            "algorithm": self.algorithm,
            "hash": _b64(wrapped.hash),
            "salt": _b64(wrapped.salt),
            "memory_cost": wrapped.memory_kib,
            "time_cost": wrapped.iterations,
            "parallelism": wrapped.parallelism,
        }

    def verify(self, password, encoded):
        return self._check(password, self._stored(encoded))

    def safe_summary(self, encoded):
        decoded = self.decode(encoded)
        return {
            _("algorithm"): decoded["algorithm"],
            _("memory cost"): decoded["memory_cost"],
            _("time cost"): decoded["time_cost"],
            _("parallelism"): decoded["parallelism"],
            _("salt"): mask_hash(decoded["salt"]),
            _("hash"): mask_hash(decoded["hash"]),
        }

    def must_update(self, encoded):
        stored = self._stored(encoded)
        if stored is None:
            return True
        p = argon2id_parameters()
        return sealtext.needs_update(stored, memory_kib=p["memory_kib"], iterations=p["iterations"],
                                     lanes=p["parallelism"])

    def harden_runtime(self, password, encoded):
        """Runs Argon2id once more with what the stored value lacks of the settings' passes, so
        that a failed check on a weaker value costs about what one at the settings does."""
        stored = self._stored(encoded)
        if stored is None:
            return
        wrapped = sealtext.parse_wrapped(stored)
        p = argon2id_parameters()
        extra = p["iterations"] - wrapped.iterations
        if extra <= 0 and wrapped.memory_kib >= p["memory_kib"]:
            return
        # The digest text of a random value, wrapped at the settings' memory and the missing passes.
        filler = secrets.token_hex(16).upper()
        sealtext.wrap(filler, memory_kib=p["memory_kib"], iterations=max(extra, 1), parallelism=p["parallelism"])

