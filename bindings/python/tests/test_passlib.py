"""sealtext.passlib against passlib's own conformance harness (HandlerCase), and in a CryptContext
that moves both stored forms to passlib's Argon2 on a good login."""

import os

os.environ.setdefault("PASSLIB_TEST_MODE", "full")

import pytest  # noqa: E402

passlib = pytest.importorskip("passlib")

from passlib.context import CryptContext  # noqa: E402
from passlib.tests.utils import HandlerCase  # noqa: E402

import sealtext  # noqa: E402
import sealtext.passlib  # noqa: E402,F401

PASSWORD_DIGEST = "9A8C499738971C6E25C1C5558288D28F"  # "password" in code page 936


class _CodePageFuzz(HandlerCase.FuzzHashGenerator):
    # Characters that code page 936 has no bytes for all become "?": two passwords that differ
    # only there are one password to the digest, so the harness must not take them for two.
    def accept_password_pair(self, secret, other):
        return sealtext.digest(secret) != sealtext.digest(other)


class SealtextDigestHandlerTest(HandlerCase):
    handler = sealtext.passlib.sealtext_digest
    known_correct_hashes = [
        ("password", PASSWORD_DIGEST),
        ("", sealtext.digest("")),
        ("\u5bc6\u7801", sealtext.digest("\u5bc6\u7801")),
        (b"password", PASSWORD_DIGEST),
        ("Password1!", sealtext.digest("Password1!")),
    ]
    known_unidentified_hashes = [
        PASSWORD_DIGEST.lower(),  # only the upper-case digits are a stored digest
        PASSWORD_DIGEST[:-1],
        PASSWORD_DIGEST + "0",
        "sealtext$" + PASSWORD_DIGEST,
        "$sealtext-argon2id$v=19$m=64,t=1,p=1$AAAAAAAAAAAAAAAAAAAAAA$" + "A" * 43,
    ]
    FuzzHashGenerator = _CodePageFuzz


QUICK_WRAPPED = sealtext.wrap(PASSWORD_DIGEST, memory_kib=64, iterations=1, salt=bytes(range(16)))


class SealtextArgon2idHandlerTest(HandlerCase):
    # Small memory: what the harness checks does not depend on it.
    handler = sealtext.passlib.sealtext_argon2id.using(memory_cost=64, default_rounds=1)
    known_correct_hashes = [
        ("password", QUICK_WRAPPED),
        (b"password", QUICK_WRAPPED),
        ("\u5bc6\u7801", sealtext.wrap(sealtext.digest("\u5bc6\u7801"), memory_kib=32, iterations=2, parallelism=2,
                                       salt=b"0123456789abcdef")),
        ("", sealtext.wrap(sealtext.digest(""), memory_kib=8, iterations=1, salt=bytes(16))),
    ]
    known_unidentified_hashes = [
        PASSWORD_DIGEST,
        "$argon2id$v=19$m=64,t=1,p=1$AAECAwQFBgcICQoLDA0ODw$" + "A" * 43,
        "sealtext_argon2id" + QUICK_WRAPPED,
    ]
    known_malformed_hashes = [
        QUICK_WRAPPED[:-1],
        QUICK_WRAPPED + "A",
        QUICK_WRAPPED.replace("t=1", "t=17"),
        QUICK_WRAPPED.replace("m=64", "m=064"),
        QUICK_WRAPPED.replace("v=19", "v=16"),
        "$sealtext-argon2id$",
    ]
    FuzzHashGenerator = _CodePageFuzz


def test_a_context_moves_both_stored_forms_to_its_default():
    context = CryptContext(schemes=["argon2", "sealtext_argon2id", "sealtext", "hex_md5"], deprecated="auto",
                           argon2__memory_cost=64, argon2__rounds=1, argon2__parallelism=1)
    for stored in (PASSWORD_DIGEST, QUICK_WRAPPED):
        assert context.verify_and_update("wrong", stored) == (False, None)
        ok, new = context.verify_and_update("password", stored)
        assert ok and context.identify(new) == "argon2"
        assert context.verify("password", new)
    # Listed before hex_md5, the digest is claimed by its own scheme.
    assert context.identify(PASSWORD_DIGEST) == "sealtext"
    assert context.identify(QUICK_WRAPPED) == "sealtext_argon2id"


def test_needs_update_follows_the_wanted_parameters():
    wanted = sealtext.passlib.sealtext_argon2id.using(memory_cost=128, rounds=2, parallelism=1)
    weaker = sealtext.wrap(PASSWORD_DIGEST, memory_kib=64, iterations=2, salt=bytes(16))
    fewer_passes = sealtext.wrap(PASSWORD_DIGEST, memory_kib=128, iterations=1, salt=bytes(16))
    enough = sealtext.wrap(PASSWORD_DIGEST, memory_kib=128, iterations=2, salt=bytes(16))
    assert wanted.needs_update(weaker)
    assert wanted.needs_update(fewer_passes)
    assert not wanted.needs_update(enough)


def test_a_value_over_the_limits_matches_no_password():
    # Valid for the digest (2 GiB), but more than a verification lends: refused before any memory is taken.
    hungry = "$sealtext-argon2id$v=19$m=2097152,t=1,p=1$" + QUICK_WRAPPED.split("$")[4] + "$" + \
        QUICK_WRAPPED.split("$")[5]
    assert sealtext.identify(hungry) == "wrapped"
    assert sealtext.passlib.sealtext_argon2id.verify("password", hungry) is False


def test_no_error_of_the_handlers_shows_the_password():
    from passlib import exc

    secret = "Zq7-secret-\u53e3\u4ee4"
    calls = [
        lambda: sealtext.passlib.sealtext_argon2id.verify(secret, QUICK_WRAPPED[:-1]),
        lambda: sealtext.passlib.sealtext_digest.verify(secret, PASSWORD_DIGEST.lower()),
        lambda: sealtext.passlib.sealtext_argon2id.hash(secret * 1000),
        lambda: sealtext.passlib.sealtext_digest.verify(secret * 1000, PASSWORD_DIGEST),
        lambda: sealtext.passlib.sealtext_digest.using(codepage=4242),
    ]
    for call in calls:
        with pytest.raises((ValueError, exc.PasswordSizeError)) as raised:
            call()
        assert "Zq7-secret" not in str(raised.value) and "Zq7-secret" not in repr(raised.value)
