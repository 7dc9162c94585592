"""The Python module sealtext against the digests digest/README.md publishes and the rules of the C++ API."""

import ast
import hashlib
import os
import pathlib
import pickle
import random
import sys
import threading
import time

import pytest

import sealtext

PACKAGE = pathlib.Path(sealtext.__file__).parent

# digest/README.md's check table, code page 936.
PUBLISHED = [
    pytest.param("", "A529B29E7573A3E8263C787914E81A8A", id="empty"),
    pytest.param("abc", "4EB101D94431F242BD9982E1B93A12F7", id="abc"),
    pytest.param("password", "9A8C499738971C6E25C1C5558288D28F", id="password"),
    pytest.param("密码", "6E2561B52B0C38ABF570F0060CB99F15", id="mima"),
]

MD5_WORDS = (0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A)


def reference_digest(data: bytes) -> str:
    """RFC 1321's MD5 over the bytes, from our own initial words, written out as the digest text."""
    shifts = [7, 12, 17, 22] * 4 + [5, 9, 14, 20] * 4 + [4, 11, 16, 23] * 4 + [6, 10, 15, 21] * 4
    sines = [int(abs(__import__("math").sin(i + 1)) * 2**32) & 0xFFFFFFFF for i in range(64)]
    message = data + b"\x80" + b"\0" * ((55 - len(data)) % 64) + (8 * len(data)).to_bytes(8, "little")
    a0, b0, c0, d0 = MD5_WORDS
    for block in range(0, len(message), 64):
        words = [int.from_bytes(message[block + 4 * i:block + 4 * i + 4], "little") for i in range(16)]
        a, b, c, d = a0, b0, c0, d0
        for i in range(64):
            if i < 16:
                f, g = (b & c) | (~b & d), i
            elif i < 32:
                f, g = (d & b) | (~d & c), (5 * i + 1) % 16
            elif i < 48:
                f, g = b ^ c ^ d, (3 * i + 5) % 16
            else:
                f, g = c ^ (b | ~d), (7 * i) % 16
            f = (f + a + sines[i] + words[g]) & 0xFFFFFFFF
            a, d, c = d, c, b
            b = (b + ((f << shifts[i]) | (f >> (32 - shifts[i])))) & 0xFFFFFFFF
        a0, b0, c0, d0 = [(x + y) & 0xFFFFFFFF for x, y in zip((a0, b0, c0, d0), (a, b, c, d))]
    return b"".join(w.to_bytes(4, "little") for w in (a0, b0, c0, d0)).hex().upper()


@pytest.mark.parametrize("password, expected", PUBLISHED)
def test_published_digests(password, expected):
    assert sealtext.digest(password) == expected
    assert sealtext.digest_many([password]) == [expected]


def test_reference_digest_agrees_with_the_published_table():
    # The independent MD5 in this file is what the code-page rows below are checked against.
    for row in PUBLISHED:
        password, expected = row.values
        assert reference_digest(password.encode("gbk")) == expected


CODE_PAGES = [
    # (code page, Python's codec for the same table, a password with characters beyond ASCII)
    pytest.param(936, "gbk", "密码Ab1", id="936-gbk"),
    pytest.param(1252, "cp1252", "Passwört€", id="1252-western"),
    pytest.param(932, "cp932", "パスワード", id="932-japanese"),
    pytest.param(950, "cp950", "密碼", id="950-big5"),
    pytest.param(1251, "cp1251", "пароль", id="1251-cyrillic"),
]


@pytest.mark.parametrize("codepage, codec, password", CODE_PAGES)
def test_code_pages_digest_the_password_in_that_code_page(codepage, codec, password):
    expected = reference_digest(password.encode(codec))
    assert sealtext.digest(password, codepage) == expected
    assert sealtext.digest(password, codepage=codepage) == expected
    assert sealtext.digest_many([password, "x"], codepage=codepage) == [expected, reference_digest(b"x")]


def test_a_character_the_code_page_lacks_is_a_question_mark():
    assert sealtext.digest("Ā", 1252) == reference_digest(b"?")
    # Beyond the Basic Multilingual Plane, and a lone surrogate, which a str can hold.
    assert sealtext.digest("a😀", 936) == reference_digest(b"a?")
    assert sealtext.digest("a\ud800b", 936) == reference_digest(b"a?b")
    assert sealtext.digest_many(["a😀", "a\ud800b"]) == [reference_digest(b"a?"), reference_digest(b"a?b")]


@pytest.mark.parametrize("password, expected", [
    pytest.param("\ud83d\ude00", b"??", id="high-then-low"),
    pytest.param("a\ud83d\ude00b", b"a??b", id="high-then-low-inside"),
    pytest.param("\ude00\ud83d", b"??", id="low-then-high"),
    pytest.param("\ud83d\ud83d\ude00", b"???", id="two-highs-then-low"),
    pytest.param("\ud83d\ude00😀", b"???", id="halves-then-a-real-pair"),
    pytest.param("€\ud83d\ude00", b"\x80??", id="halves-in-a-two-byte-str"),
])
def test_each_lone_surrogate_is_one_question_mark_even_where_two_would_make_a_pair(password, expected):
    # A str holds code points: two lone halves side by side are two characters, not the one
    # character their UTF-16 units would spell together.
    assert sealtext.digest(password, 1252) == reference_digest(expected)
    assert sealtext.digest_many([password, "x" * 60 + password], 1252) == [
        reference_digest(expected), reference_digest(b"x" * 60 + expected)]
    assert sealtext.verify(password, reference_digest(expected), codepage=1252)
    assert not sealtext.verify(password, sealtext.digest("😀", 1252), codepage=1252)


def test_every_kind_of_str_is_read_whole():
    # Python keeps a str in one, two or four bytes a character; the same text through each.
    one = "ÿ" * 40
    two = "ÿ" * 40 + "€"
    four = "ÿ" * 40 + "😀"
    assert sealtext.digest(one, 1252) == reference_digest(b"\xff" * 40)
    assert sealtext.digest(two, 1252) == reference_digest(b"\xff" * 40 + b"\x80")
    assert sealtext.digest(four, 1252) == reference_digest(b"\xff" * 40 + b"?")
    assert sealtext.digest_many([one, two, four], 1252) == [sealtext.digest(p, 1252) for p in (one, two, four)]


TOO_LONG = "a" * 32768  # one byte over in any code page
LONGEST = "a" * 32767


@pytest.mark.parametrize("call", [
    pytest.param(lambda: sealtext.digest(TOO_LONG), id="digest-too-long"),
    pytest.param(lambda: sealtext.digest("密" * 16384), id="digest-too-long-in-code-page-bytes"),
    pytest.param(lambda: sealtext.verify(TOO_LONG, "0" * 32), id="verify-too-long"),
])
def test_a_password_too_long_is_error_6(call):
    with pytest.raises(sealtext.SealtextError) as raised:
        call()
    assert raised.value.number == 6
    assert "aaaa" not in str(raised.value)


@pytest.mark.parametrize("call", [
    pytest.param(lambda: sealtext.digest("abc", 1), id="digest-unknown-code-page"),
    pytest.param(lambda: sealtext.digest_many(["abc"], 4242), id="digest_many-unknown-code-page"),
    pytest.param(lambda: sealtext.verify("abc", "0" * 32, codepage=4242), id="verify-unknown-code-page"),
    pytest.param(lambda: sealtext.verify("abc", "not a digest"), id="verify-malformed-digest"),
    pytest.param(lambda: sealtext.verify("abc", "é" * 32), id="verify-non-ascii-digest"),
    pytest.param(lambda: sealtext.verify("abc", "$sealtext-argon2id$v=19$m=8"), id="verify-malformed-wrapped"),
    pytest.param(lambda: sealtext.verify_wrapped("abc", "4EB101D94431F242BD9982E1B93A12F7"),
                 id="verify_wrapped-bare-digest"),
    pytest.param(lambda: sealtext.wrap("4EB101D94431F242BD9982E1B93A12F"), id="wrap-31-digits"),
    pytest.param(lambda: sealtext.wrap("4EB101D94431F242BD9982E1B93A12FG"), id="wrap-not-hex"),
    pytest.param(lambda: sealtext.wrap("4EB101D94431F242BD9982E1B93A12F7", memory_kib=1), id="wrap-memory-too-small"),
    pytest.param(lambda: sealtext.wrap("4EB101D94431F242BD9982E1B93A12F7", iterations=0), id="wrap-no-iterations"),
])
def test_bad_arguments_are_error_5(call):
    with pytest.raises(sealtext.SealtextError) as raised:
        call()
    assert raised.value.number == 5
    assert isinstance(raised.value, ValueError)


@pytest.mark.parametrize("call", [
    pytest.param(lambda: sealtext.digest(b"abc"), id="digest-bytes"),
    pytest.param(lambda: sealtext.digest(None), id="digest-none"),
    pytest.param(lambda: sealtext.digest("abc", "936"), id="digest-code-page-as-text"),
    pytest.param(lambda: sealtext.digest_many(5), id="digest_many-not-iterable"),
    pytest.param(lambda: sealtext.digest_many("abc"), id="digest_many-one-str"),
    pytest.param(lambda: sealtext.digest_many(["abc", b"abc"]), id="digest_many-bytes-item"),
    pytest.param(lambda: sealtext.digest_many(["abc", None]), id="digest_many-none-item"),
    pytest.param(lambda: sealtext.verify("abc", b"0" * 32), id="verify-bytes-digest"),
    pytest.param(lambda: sealtext.wrap(b"0" * 32), id="wrap-bytes"),
    pytest.param(lambda: sealtext.wrap("0" * 32, memory_kib=1.5), id="wrap-memory-as-float"),
    pytest.param(lambda: sealtext.wrap("0" * 32, 19456), id="wrap-parameters-by-position"),
    pytest.param(lambda: sealtext.verify("abc", "0" * 32, 936), id="verify-code-page-by-position"),
])
def test_wrong_types_are_type_errors(call):
    with pytest.raises(TypeError):
        call()


SECRET = "s3cret-Pass"


@pytest.mark.parametrize("call", [
    pytest.param(lambda: sealtext.digest(SECRET, "936"), id="digest-code-page-as-text"),
    pytest.param(lambda: sealtext.digest(SECRET, 936, 1), id="digest-one-argument-too-many"),
    pytest.param(lambda: sealtext.digest(SECRET, codepage=None), id="digest-code-page-none"),
    pytest.param(lambda: sealtext.digest_many([SECRET, b"x"]), id="digest_many-bytes-item"),
    pytest.param(lambda: sealtext.verify(SECRET, None), id="verify-no-digest"),
    pytest.param(lambda: sealtext.verify(SECRET, "0" * 32, code_page=936), id="verify-unknown-keyword"),
    pytest.param(lambda: sealtext.verify_wrapped(SECRET, "0" * 32), id="verify_wrapped-bare-digest"),
    pytest.param(lambda: sealtext.digest(SECRET * 3000), id="digest-too-long"),
])
def test_no_error_message_shows_the_password(call):
    with pytest.raises((TypeError, sealtext.SealtextError)) as raised:
        call()
    assert "s3cret" not in str(raised.value)
    assert "s3cret" not in repr(raised.value)


@pytest.mark.parametrize("call", [
    pytest.param(lambda: sealtext.wrap("0" * 32, memory_kib=-1), id="wrap-negative-memory"),
    pytest.param(lambda: sealtext.wrap("0" * 32, iterations=2**32), id="wrap-iterations-beyond-32-bits"),
    pytest.param(lambda: sealtext.digest("abc", 2**70), id="digest-code-page-beyond-64-bits"),
])
def test_numbers_out_of_range_are_error_5(call):
    with pytest.raises(sealtext.SealtextError) as raised:
        call()
    assert raised.value.number == 5


def test_digest_many_names_the_item_of_the_wrong_type():
    with pytest.raises(TypeError, match=r"passwords\[1\]"):
        sealtext.digest_many(["abc", 7, "def"])


def test_digest_many_gives_none_for_the_items_that_fail_and_digests_the_rest():
    passwords = ["abc", TOO_LONG, "", LONGEST, "密" * 16384, "password"]
    assert sealtext.digest_many(passwords) == [
        "4EB101D94431F242BD9982E1B93A12F7", None, "A529B29E7573A3E8263C787914E81A8A",
        reference_digest(LONGEST.encode()), None, "9A8C499738971C6E25C1C5558288D28F"]


def test_digest_many_takes_any_iterable():
    assert sealtext.digest_many(p for p in ("abc", "password")) == [
        "4EB101D94431F242BD9982E1B93A12F7", "9A8C499738971C6E25C1C5558288D28F"]
    assert sealtext.digest_many(("abc",)) == ["4EB101D94431F242BD9982E1B93A12F7"]
    assert sealtext.digest_many([]) == []


def test_a_million_passwords_agree_with_digest_one_at_a_time():
    rng = random.Random(20261213)
    alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789密码ü"
    passwords = ["".join(rng.choices(alphabet, k=rng.choice((0, 1, 8, 8, 8, 12, 55, 56, 64, 100))))
                 for _ in range(1_000_000)]
    passwords[rng.randrange(len(passwords))] = TOO_LONG
    results = sealtext.digest_many(passwords)
    assert len(results) == len(passwords)
    for i in rng.sample(range(len(passwords)), 2000) + [passwords.index(TOO_LONG)]:
        expected = None if passwords[i] is TOO_LONG else sealtext.digest(passwords[i])
        assert results[i] == expected, i
    assert results.count(None) == 1


def test_ascii_passwords_read_in_place_agree_with_digest_one_at_a_time():
    # Thousands of passwords at a time: those of ASCII strs only are read where they lie, those
    # with one str beyond ASCII (or a str of a subclass) are copied; both side by side, with their
    # failures.
    class Text(str):
        pass

    rng = random.Random(7)
    alphabet = "".join(map(chr, range(128)))
    ascii_only = ["".join(rng.choices(alphabet, k=rng.choice((0, 1, 8, 55, 56, 64, 200)))) for _ in range(9000)]
    ascii_only[17] = TOO_LONG
    ascii_only[4100] = LONGEST
    ascii_only[8999] = TOO_LONG
    mixed = ascii_only[:5000] + ["密码"] + ascii_only[5000:]
    subclassed = [Text(p) for p in ascii_only[:10]] + ascii_only[10:]
    for passwords in (ascii_only, mixed, subclassed):
        for codepage in (936, 1252):
            expected = [None if p is TOO_LONG else sealtext.digest(p, codepage) for p in passwords]
            assert sealtext.digest_many(passwords, codepage) == expected
    assert sealtext.digest_many(["\x00", "a\x7fb"]) == [reference_digest(b"\x00"), reference_digest(b"a\x7fb")]


def test_digest_many_lets_other_threads_run():
    # With a switch interval far beyond the test, a thread keeps the interpreter lock until it
    # gives it up. The counting thread gives it up after each step; digest_many's thread would
    # then run from one read of the count to the next without a step between them, unless the
    # call itself lets go of the lock.
    passwords = [f"pw{i:06d}" for i in range(1_000_000)]
    count = 0
    done = threading.Event()
    seen = {}

    def counter():
        nonlocal count
        while not done.is_set():
            count += 1
            time.sleep(0.0001)

    def digester():
        before = count
        results = sealtext.digest_many(passwords)
        seen["steps"] = count - before
        seen["results"] = results

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        counting = threading.Thread(target=counter)
        counting.start()
        digesting = threading.Thread(target=digester)
        digesting.start()
        digesting.join()
        done.set()
        counting.join()
    finally:
        sys.setswitchinterval(interval)
    assert seen["results"][12345] == sealtext.digest("pw012345")
    assert seen["steps"] > 0


def test_digest_many_is_not_disturbed_by_a_thread_that_changes_the_list():
    # While the call runs without the lock, another thread replaces every str of the caller's list,
    # dropping the last references to them; the call still digests what the list held. The long
    # switch interval keeps that thread waiting until the call lets go of the lock.
    passwords = [f"pw{i}-" + "x" * (i % 23) for i in range(300_000)]
    expected = sealtext.digest_many(tuple(passwords))
    go = threading.Event()
    done = threading.Event()
    rounds = 0

    def replace_them():
        nonlocal rounds
        go.wait()
        while not done.is_set():
            passwords[:] = [str(rounds)] * len(passwords)
            rounds += 1
            time.sleep(0.0001)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    changing = threading.Thread(target=replace_them)
    changing.start()
    try:
        go.set()
        results = sealtext.digest_many(passwords)
    finally:
        done.set()
        changing.join()
        sys.setswitchinterval(interval)
    assert rounds > 0
    assert results == expected


DIGEST_OF_ABC = "4EB101D94431F242BD9982E1B93A12F7"
SMALL = dict(memory_kib=8, iterations=1, parallelism=1)


@pytest.mark.parametrize("stored", [
    pytest.param(DIGEST_OF_ABC, id="digest"),
    pytest.param(DIGEST_OF_ABC.lower(), id="digest-lower-case"),
    pytest.param("wrapped", id="wrapped"),
])
def test_verify_takes_a_digest_or_a_wrapped_value(stored):
    if stored == "wrapped":
        stored = sealtext.wrap(DIGEST_OF_ABC, **SMALL)
    assert sealtext.verify("abc", stored) is True
    assert sealtext.verify("abd", stored) is False
    assert sealtext.verify("", stored) is False
    assert sealtext.verify(password="abc", digest=stored) is True


def test_verify_in_another_code_page():
    stored = sealtext.digest("Passwört", 1252)
    assert sealtext.verify("Passwört", stored, codepage=1252)
    assert not sealtext.verify("Passwört", stored)


def test_wrap_records_its_parameters_and_salts_every_value():
    wrapped = sealtext.wrap(DIGEST_OF_ABC, memory_kib=64, iterations=3, parallelism=2)
    assert wrapped.startswith("$sealtext-argon2id$v=19$m=64,t=3,p=2$")
    assert sealtext.verify_wrapped("abc", wrapped)
    assert not sealtext.verify_wrapped("abcd", wrapped)
    again = sealtext.wrap(DIGEST_OF_ABC.lower(), memory_kib=64, iterations=3, parallelism=2)
    assert again != wrapped
    assert sealtext.verify_wrapped("abc", again)


def test_wrap_defaults_are_owasps():
    wrapped = sealtext.wrap(DIGEST_OF_ABC)
    assert wrapped.startswith("$sealtext-argon2id$v=19$m=19456,t=2,p=1$")
    assert sealtext.verify_wrapped("abc", wrapped)


def test_a_changed_wrapped_value_does_not_verify():
    wrapped = sealtext.wrap(DIGEST_OF_ABC, **SMALL)
    head, hash_text = wrapped.rsplit("$", 1)
    changed = head + "$" + ("B" if hash_text[0] == "A" else "A") + hash_text[1:]
    assert not sealtext.verify("abc", changed)


def test_error_carries_its_number_through_pickle():
    with pytest.raises(sealtext.SealtextError) as raised:
        sealtext.digest("abc", 1)
    copy = pickle.loads(pickle.dumps(raised.value))
    assert type(copy) is sealtext.SealtextError
    assert copy.number == 5
    assert str(copy) == str(raised.value)


def stubbed_functions():
    stubs = ast.parse((PACKAGE / "_sealtext.pyi").read_text())
    return {node.name: [a.arg for a in node.args.posonlyargs]
            for node in stubs.body if isinstance(node, ast.FunctionDef)}


def test_the_extension_checks_its_own_arguments_and_never_shows_one():
    # The compiled functions reached directly, as the stub describes them: a wrong count or a keyword
    # is a TypeError naming the function and what it takes, never the values it was given.
    from sealtext import _sealtext

    for name, parameters in stubbed_functions().items():
        function = getattr(_sealtext, name)
        signature = f"{name}({', '.join(parameters)}, /)"
        calls = {
            "one too few": lambda: function(*[SECRET] * (len(parameters) - 1)),
            "one too many": lambda: function(*[SECRET] * (len(parameters) + 1)),
            "none": lambda: function(),
            "by keyword": lambda: function(**{p: SECRET for p in parameters}),
            "a keyword too": lambda: function(*[SECRET] * len(parameters), password=SECRET),
        }
        for what, call in calls.items():
            with pytest.raises(TypeError) as raised:
                call()
            message = str(raised.value)
            assert signature in message, (name, what, message)
            assert "s3cret" not in message and "s3cret" not in repr(raised.value), (name, what)
        if name == "identify":
            assert function(b"s3cret") is None  # takes anything, and says what it is
            continue
        # As many as the stub names is the right count: what is refused then is a value, not the call.
        with pytest.raises((TypeError, sealtext.SealtextError)) as raised:
            function(*[b"s3cret"] * len(parameters))
        assert signature not in str(raised.value), name
        assert "s3cret" not in str(raised.value), name


def test_the_type_stubs_name_what_the_extension_has():
    import inspect

    from sealtext import _sealtext

    stubs = ast.parse((PACKAGE / "_sealtext.pyi").read_text())
    stubbed = {node.name: node for node in stubs.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    assert set(stubbed) == {name for name in dir(_sealtext) if not name.startswith("_")}
    # What the package adds in Python alone.
    assert set(stubbed) == set(sealtext.__all__) - {"needs_update", "WrappedValue"}
    for name, node in stubbed.items():
        if isinstance(node, ast.FunctionDef):
            # The extension takes, by position, what the package's function takes by name (verify
            # takes its stored value under its older name too).
            parameters = [p for p in inspect.signature(getattr(sealtext, name)).parameters
                          if (name, p) != ("verify", "digest")]
            assert [a.arg for a in node.args.posonlyargs] == parameters
    assert (PACKAGE / "py.typed").exists()


# A wrapped value with any parameters; its hash matches no password, so a verification that runs
# says False and one that is refused raises.
def wrapped_with(parameters):
    return "$sealtext-argon2id$v=19$" + parameters + "$c29tZXNhbHRzb21lc2FsdA$" + "A" * 43


@pytest.mark.parametrize("parameters, limits, limit, asked, allowed", [
    pytest.param("m=262145,t=1,p=1", {}, "memory_kib", 262145, 262144, id="memory-just-over-the-default"),
    pytest.param("m=2097152,t=2,p=16", {}, "memory_kib", 2097152, 262144, id="memory-at-the-formats-cap"),
    pytest.param("m=1025,t=1,p=1", dict(max_memory_kib=1024), "memory_kib", 1025, 1024, id="memory-just-over"),
    pytest.param("m=8,t=11,p=1", {}, "passes", 11, 10, id="passes-just-over-the-default"),
    pytest.param("m=8,t=3,p=1", dict(max_passes=2), "passes", 3, 2, id="passes-just-over"),
    pytest.param("m=64,t=1,p=5", dict(max_lanes=4), "lanes", 5, 4, id="lanes-just-over"),
])
def test_a_value_beyond_a_limit_is_refused_saying_which(parameters, limits, limit, asked, allowed):
    for verify in (sealtext.verify, sealtext.verify_wrapped):
        with pytest.raises(sealtext.SealtextLimitError) as raised:
            verify(SECRET, wrapped_with(parameters), **limits)
        error = raised.value
        assert isinstance(error, sealtext.SealtextError)
        assert (error.number, error.limit, error.asked, error.allowed) == (5, limit, asked, allowed)
        assert str(asked) in str(error) and str(allowed) in str(error)
        assert "s3cret" not in str(error)
    copy = pickle.loads(pickle.dumps(error))
    assert type(copy) is sealtext.SealtextLimitError
    assert (copy.limit, copy.asked, copy.allowed) == (limit, asked, allowed)


@pytest.mark.parametrize("parameters, limits", [
    pytest.param("m=1024,t=1,p=1", dict(max_memory_kib=1024), id="memory-at-the-limit"),
    pytest.param("m=8,t=10,p=1", {}, id="passes-at-the-default"),
    pytest.param("m=8,t=2,p=1", dict(max_passes=2), id="passes-at-the-limit"),
    pytest.param("m=64,t=1,p=4", dict(max_lanes=4), id="lanes-at-the-limit"),
    pytest.param("m=128,t=1,p=16", {}, id="lanes-at-the-default"),
])
def test_a_value_at_a_limit_is_verified(parameters, limits):
    assert sealtext.verify("abc", wrapped_with(parameters), **limits) is False
    assert sealtext.verify_wrapped("abc", wrapped_with(parameters), **limits) is False


def test_the_limits_are_keywords_and_checked():
    with pytest.raises(TypeError):
        sealtext.verify("abc", DIGEST_OF_ABC, 936, 1024)
    with pytest.raises(sealtext.SealtextError) as raised:
        sealtext.verify("abc", DIGEST_OF_ABC, max_passes=-1)
    assert raised.value.number == 5
    with pytest.raises(TypeError):
        sealtext.verify("abc", DIGEST_OF_ABC, max_memory_kib="1024")


def in_child(call, memory_limit=None):
    """Runs call() in a forked child, under an address-space limit when one is given: its exit
    status (0, the SealtextError's number, or 100 plus it for a SealtextLimitError) and its peak
    resident memory in KiB as the kernel measured it."""
    import resource

    pid = os.fork()
    if pid == 0:
        code = 0
        try:
            if memory_limit is not None:
                resource.setrlimit(resource.RLIMIT_AS, (memory_limit, resource.RLIM_INFINITY))
            call()
        except sealtext.SealtextLimitError as error:
            code = 100 + error.number
        except sealtext.SealtextError as error:
            code = error.number
        except BaseException:
            code = 99
        os._exit(code)
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), usage.ru_maxrss


def test_a_refusal_takes_none_of_the_memory_asked_for():
    cap = 262144
    small, small_peak = in_child(lambda: sealtext.verify("abc", wrapped_with("m=64,t=1,p=1")))
    at_cap, at_cap_peak = in_child(lambda: sealtext.verify("abc", wrapped_with("m=262144,t=1,p=1")))
    over, over_peak = in_child(lambda: sealtext.verify("abc", wrapped_with("m=262145,t=1,p=1")))
    far, far_peak = in_child(lambda: sealtext.verify("abc", wrapped_with("m=2097152,t=2,p=16")))
    assert (small, at_cap, over, far) == (0, 0, 105, 105)
    # The measure sees an allocation of the cap's size, and the refusals make none.
    assert at_cap_peak - small_peak >= cap * 3 // 4, (at_cap_peak, small_peak)
    assert over_peak - small_peak < cap // 16, (over_peak, small_peak)
    assert far_peak - small_peak < cap // 16, (far_peak, small_peak)


@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""),
                    reason="the address sanitizer cannot run under an address-space limit")
def test_memory_that_cannot_be_had_is_error_7_never_malformed():
    # The child may keep what it has and take 64 MiB more: Argon2id's 256 MiB cannot be had.
    with open("/proc/self/status") as status:
        size_kib = next(int(line.split()[1]) for line in status if line.startswith("VmSize:"))
    limit = (size_kib + 65536) * 1024
    outcome, _ = in_child(lambda: sealtext.verify(SECRET, wrapped_with("m=262144,t=1,p=1")), limit)
    assert outcome == 7


def test_read_stored_digests_refuses_lines_it_cannot_number():
    line = b"a\t" + DIGEST_OF_ABC.encode() + b"\n"
    largest = 2**63 - 1
    # The largest number is given to one line; a second line would pass it.
    assert [(found.line, found.id) for found in sealtext.read_stored_digests(line, first_line=largest)] == [
        (largest, b"a")]
    assert [found.line for found in sealtext.read_stored_digests(line * 2, first_line=largest - 1)] == [
        largest - 1, largest]
    for data, first_line in [(line * 2, largest), (line * 3, largest - 1), (line + b"\n" + line, largest - 1),
                             (line, 2**63), (line, 0), (line, -2**63)]:
        with pytest.raises(sealtext.SealtextError) as raised:
            sealtext.read_stored_digests(data, first_line=first_line)
        assert raised.value.number == 5
        assert "first_line" in str(raised.value) or "numbered" in str(raised.value)


THREAD_LIMITED = """
import sys, threading
import sealtext

threads, wrapped = int(sys.argv[1]), sys.argv[2]
# The limit holds: exactly `threads` more threads can be had.
release, made = threading.Event(), []
try:
    for _ in range(threads + 1):
        made.append(threading.Thread(target=release.wait))
        made[-1].start()
except RuntimeError:
    made.pop()
release.set()
for thread in made:
    thread.join()
if len(made) != threads:
    sys.exit(77)
own = sealtext.wrap(sealtext.digest("abc"), memory_kib=256, iterations=1, parallelism=16)
print(sealtext.verify("abc", wrapped), sealtext.verify("abd", wrapped), sealtext.verify_wrapped("abc", wrapped),
      sealtext.verify("abc", own), sealtext.verify("abd", own))
"""


@pytest.mark.parametrize("threads", [0, 2, 7])
def test_a_process_out_of_threads_verifies_and_wraps_all_the_same(threads):
    """Out of threads (ulimit -u, a pids limit), a value's lanes run on the calling thread: the same
    verdicts, never an error or a crash. A real limit (RLIMIT_NPROC) in a child: as root, a user id
    of its own, of which the child is the one process."""
    import resource
    import subprocess

    def enter_limit():
        if os.geteuid() == 0:
            own = 1_700_000_000 + os.getpid() % 1_000_000
            os.setgroups([])
            os.setgid(own)
            os.setuid(own)
        tasks = threads + 1 if threads else 0
        resource.setrlimit(resource.RLIMIT_NPROC, (tasks, tasks))

    if os.geteuid() != 0 and threads:
        pytest.skip("a limit of some threads needs a user of its own, which only root can become")
    wrapped = sealtext.wrap(DIGEST_OF_ABC, memory_kib=256, iterations=1, parallelism=16)
    try:
        done = subprocess.run([sys.executable, "-c", THREAD_LIMITED, str(threads), wrapped], preexec_fn=enter_limit,
                              capture_output=True, text=True, timeout=120)
    except subprocess.SubprocessError as error:
        pytest.skip(f"no thread limit can be had here: {error}")
    if done.returncode == 77:
        pytest.skip(f"a limit of {threads} threads does not hold here")
    assert (done.returncode, done.stdout, done.stderr) == (0, "True False True True False\n", "")


# --- What a stored value is ---

SALT = bytes(range(16))


def test_identify_names_the_two_stored_forms_and_nothing_else():
    wrapped = sealtext.wrap(DIGEST_OF_ABC, **SMALL)
    cases = [
        (DIGEST_OF_ABC, "digest"),
        (wrapped, "wrapped"),
        (DIGEST_OF_ABC.lower(), None),  # a stored digest is upper case
        (DIGEST_OF_ABC[:-1], None),
        (DIGEST_OF_ABC + "0", None),
        (" " + DIGEST_OF_ABC, None),
        ("G" * 32, None),
        (wrapped[:-1], None),
        (wrapped + "A", None),
        (wrapped.replace("m=8", "m=08"), None),
        (wrapped.replace("t=1", "t=17"), None),  # outside the accepted ranges
        ("$sealtext-argon2id$", None),
        ("sealtext$" + DIGEST_OF_ABC, None),
        ("\u5bc6" * 32, None),
        ("", None),
        (None, None),
        (DIGEST_OF_ABC.encode(), None),
        (32, None),
    ]
    for value, form in cases:
        assert sealtext.identify(value) == form, value


def test_parse_wrapped_reads_what_wrap_wrote():
    wrapped = sealtext.wrap(DIGEST_OF_ABC, memory_kib=64, iterations=3, parallelism=2, salt=SALT)
    parsed = sealtext.parse_wrapped(wrapped)
    assert parsed == (64, 3, 2, SALT, parsed.hash)
    assert (parsed.memory_kib, parsed.iterations, parsed.parallelism, parsed.salt) == (64, 3, 2, SALT)
    assert len(parsed.hash) == 32
    # The hash is Argon2id's over the digest's text: one bit of salt changes it.
    assert sealtext.parse_wrapped(sealtext.wrap(DIGEST_OF_ABC, memory_kib=64, iterations=3, parallelism=2,
                                                salt=SALT[:-1] + b"\x0e")).hash != parsed.hash
    for value in (DIGEST_OF_ABC, wrapped[:-1], "", "$sealtext-argon2id$v=19$m=64,t=3,p=2$$", "\u5bc6"):
        with pytest.raises(sealtext.SealtextError) as raised:
            sealtext.parse_wrapped(value)
        assert raised.value.number == 5 and "wrapped" in str(raised.value)
    with pytest.raises(TypeError):
        sealtext.parse_wrapped(wrapped.encode())


def test_wrap_with_a_chosen_salt_gives_one_value_for_one_salt():
    a = sealtext.wrap(DIGEST_OF_ABC, salt=SALT, **SMALL)
    assert a == sealtext.wrap(DIGEST_OF_ABC.lower(), salt=SALT, **SMALL)
    assert a != sealtext.wrap(DIGEST_OF_ABC, salt=bytes(16), **SMALL)
    assert sealtext.verify("abc", a) and not sealtext.verify("abd", a)
    # Without a salt, a fresh one each time.
    assert sealtext.parse_wrapped(sealtext.wrap(DIGEST_OF_ABC, **SMALL)).salt != \
        sealtext.parse_wrapped(sealtext.wrap(DIGEST_OF_ABC, **SMALL)).salt
    for salt in (b"", bytes(15), bytes(17)):
        with pytest.raises(sealtext.SealtextError) as raised:
            sealtext.wrap(DIGEST_OF_ABC, salt=salt, **SMALL)
        assert raised.value.number == 5
    for salt in ("0123456789abcdef", bytearray(16), 16):
        with pytest.raises(TypeError):
            sealtext.wrap(DIGEST_OF_ABC, salt=salt, **SMALL)


@pytest.mark.parametrize("parameters, wanted, update", [
    (dict(memory_kib=64, iterations=2, parallelism=2), dict(memory_kib=64, iterations=2, lanes=2), False),
    (dict(memory_kib=64, iterations=2, parallelism=2), dict(memory_kib=32, iterations=1, lanes=1), False),
    (dict(memory_kib=64, iterations=2, parallelism=2), dict(memory_kib=65, iterations=2, lanes=2), True),
    (dict(memory_kib=64, iterations=2, parallelism=2), dict(memory_kib=64, iterations=3, lanes=2), True),
    (dict(memory_kib=64, iterations=2, parallelism=2), dict(memory_kib=64, iterations=2, lanes=3), True),
])
def test_needs_update_compares_a_wrapped_value_with_what_is_wanted(parameters, wanted, update):
    assert sealtext.needs_update(sealtext.wrap(DIGEST_OF_ABC, salt=SALT, **parameters), **wanted) is update


def test_a_bare_digest_always_needs_update_and_anything_else_is_an_error():
    assert sealtext.needs_update(DIGEST_OF_ABC, memory_kib=8, iterations=1, lanes=1)
    assert sealtext.needs_update(DIGEST_OF_ABC.lower())
    with pytest.raises(sealtext.SealtextError):
        sealtext.needs_update("not a stored value")
    with pytest.raises(TypeError):
        sealtext.needs_update(sealtext.wrap(DIGEST_OF_ABC, **SMALL), memory_kib="64")


def test_verify_takes_the_stored_value_by_its_name_and_by_its_older_one():
    wrapped = sealtext.wrap(DIGEST_OF_ABC, **SMALL)
    assert sealtext.verify("abc", stored=wrapped)
    with pytest.warns(DeprecationWarning):
        assert sealtext.verify("abc", digest=wrapped)
    with pytest.raises(TypeError):
        sealtext.verify("abc", wrapped, digest=wrapped)
    with pytest.raises(TypeError):
        sealtext.verify("abc")


@pytest.mark.parametrize("call", [
    pytest.param(lambda: sealtext.verify(TOO_LONG, DIGEST_OF_ABC), id="too-long"),
    pytest.param(lambda: sealtext.verify("\u5bc6" * 16384, DIGEST_OF_ABC), id="too-long-in-code-page-bytes"),
    pytest.param(lambda: sealtext.digest(TOO_LONG), id="digest-too-long"),
    pytest.param(lambda: sealtext.verify("abc", wrapped_with("m=1024,t=1,p=1"), max_memory_kib=512),
                 id="over-the-limits"),
])
def test_what_cannot_be_digested_is_its_own_class_that_a_login_takes_as_no_match(call):
    with pytest.raises(sealtext.SealtextUndigestibleError) as raised:
        call()
    assert isinstance(raised.value, sealtext.SealtextError) and isinstance(raised.value, ValueError)
    assert "aaaa" not in str(raised.value)


@pytest.mark.parametrize("call", [
    pytest.param(lambda: sealtext.verify("abc", "not a digest"), id="malformed-stored-value"),
    pytest.param(lambda: sealtext.verify("abc", DIGEST_OF_ABC, codepage=4242), id="unknown-code-page"),
])
def test_a_fault_of_the_stored_value_or_the_call_is_not_taken_for_no_match(call):
    with pytest.raises(sealtext.SealtextError) as raised:
        call()
    assert not isinstance(raised.value, sealtext.SealtextUndigestibleError)
