"""sealtext.django in a real Django project that the tests make with ``django-admin startproject``,
set up with the README's steps alone: a table of legacy values logs in through the admin's login
view and moves to the preferred hasher; the two management commands go over a few thousand rows,
stop part way and go on; values cross between Django, passlib, the command and the PostgreSQL
extension; and no password shows anywhere.

Every backend runs on SQLite. With SEALTEXT_DJANGO_POSTGRES set (tests/django_postgres.sh starts a
PostgreSQL server of its own and sets it, with PGHOST, PGPORT and PGUSER), on PostgreSQL too.
"""

import fcntl
import json
import os
import pathlib
import secrets
import shutil
import signal
import sqlite3
import subprocess
import sys
import textwrap

import pytest

pytest.importorskip("django")

import sealtext  # noqa: E402

PYTHON = sys.executable
# A password that no output may show: its distinct pieces are searched for in everything printed or logged.
SECRET = "Zq7-secret-\u53e3\u4ee4-Xw9"
SECRET_PIECES = [SECRET, "Zq7-secret", "secret-\u53e3\u4ee4"]
LONG_PASSWORD = "Zq7" + "x" * 40000
POSTGRES = bool(os.environ.get("SEALTEXT_DJANGO_POSTGRES"))
MIGRATED = {}  # backend: a database just migrated, that the next projects start from a copy of
BACKENDS = ["sqlite"] + (["postgresql"] if POSTGRES else [])
PSQL = os.environ.get("SEALTEXT_PSQL", "psql")

README = pathlib.Path(__file__).resolve().parents[3] / "README.md"


def readme_settings():
    """The settings of the README's first Django step, as a site would paste them."""
    text = README.read_text()
    step = text[text.index("1. In `settings.py`, add the app and the hashers"):]
    block = step[step.index("```python") + len("```python"):step.index("```", step.index("```python") + 9)]
    return textwrap.dedent(block)


SETTINGS = """
# --- The test's own: Django's Argon2 at small parameters (what is tested does not depend on them),
# its database, and every log line in one file ---
PASSWORD_HASHERS[0] = "legacysite.quick.QuickArgon2PasswordHasher"
SEALTEXT_ARGON2ID = {{"memory_kib": 64, "iterations": 1, "parallelism": 1}}
DATABASES = {databases}
LOGGING = {{
    "version": 1,
    "disable_existing_loggers": False,
    "handlers": {{"file": {{"class": "logging.FileHandler", "filename": {log!r}, "level": "DEBUG"}}}},
    "root": {{"handlers": ["file"], "level": "DEBUG"}},
    "loggers": {{"django": {{"handlers": ["file"], "level": "DEBUG", "propagate": False}}}},
}}
"""

QUICK_HASHER = '''
from django.contrib.auth.hashers import Argon2PasswordHasher


class QuickArgon2PasswordHasher(Argon2PasswordHasher):
    """Django's Argon2 with small parameters, for the tests; it counts the passwords it hashes."""

    time_cost = 1
    memory_cost = 64
    parallelism = 1
    encoded = 0

    def encode(self, password, salt):
        type(self).encoded += 1
        return super().encode(password, salt)
'''


class Site:
    """A Django project in a folder of its own, run through its manage.py."""

    def __init__(self, root, backend):
        self.root = root
        self.backend = backend
        self.log = root / "django.log"
        self.outputs = []  # everything the commands printed
        root.mkdir()
        subprocess.run([PYTHON, "-m", "django", "startproject", "legacysite", str(root)], check=True)
        template = MIGRATED.get(backend)
        if backend == "sqlite":
            databases = {"default": {"ENGINE": "django.db.backends.sqlite3", "NAME": str(root / "db.sqlite3")}}
            if template:
                shutil.copyfile(template, root / "db.sqlite3")
        else:
            name = "legacysite_" + secrets.token_hex(4)
            psql_command(f'CREATE DATABASE "{name}"' + (f' TEMPLATE "{template}"' if template else ""))
            if not template:
                psql_command("CREATE EXTENSION sealtext", database=name)
            databases = {"default": {"ENGINE": "django.db.backends.postgresql", "NAME": name,
                                     "HOST": "127.0.0.1", "PORT": os.environ["PGPORT"],
                                     "USER": os.environ["PGUSER"]}}
        self.database = databases["default"]["NAME"]
        settings = root / "legacysite" / "settings.py"
        settings.write_text(settings.read_text() + "\n# --- The README's steps ---\n" + readme_settings() +
                            SETTINGS.format(databases=repr(databases), log=str(self.log)))
        (root / "legacysite" / "quick.py").write_text(QUICK_HASHER)
        if not template:
            # Migrated once for each backend; the other projects start from a copy.
            self.manage("migrate", "-v", "0")
            if backend == "sqlite":
                MIGRATED[backend] = root.parent / "migrated.sqlite3"
                shutil.copyfile(root / "db.sqlite3", MIGRATED[backend])
            else:
                MIGRATED[backend] = self.database + "_migrated"
                psql_command(f'CREATE DATABASE "{MIGRATED[backend]}" TEMPLATE "{self.database}"')

    def command(self, *arguments):
        return [PYTHON, str(self.root / "manage.py"), *arguments]

    def manage(self, *arguments, expect=0):
        done = subprocess.run(self.command(*arguments), cwd=self.root, capture_output=True, text=True)
        self.outputs += [done.stdout, done.stderr]
        assert done.returncode == expect, done.stdout + done.stderr
        return done.stdout

    def run(self, code):
        """Runs Python code in the project (manage.py shell) and returns what it printed as JSON."""
        prologue = textwrap.dedent("""
            import json
            from django.contrib.auth.models import User
            from django.db import connection, transaction
            from django.test import Client
            from django.test.utils import setup_test_environment
            import sealtext
            setup_test_environment()
            def set_stored(username, value):
                with connection.cursor() as cursor:
                    cursor.execute("UPDATE auth_user SET password = %s WHERE username = %s", [value, username])
            def stored(username):
                return User.objects.get(username=username).password
            """)
        output = self.manage("shell", "-c", prologue + textwrap.dedent(code))
        return json.loads(output.strip().splitlines()[-1])

    def column(self):
        """auth_user.password of every user, by id."""
        query = "SELECT password FROM auth_user ORDER BY id"
        if self.backend == "sqlite":
            with sqlite3.connect(self.root / "db.sqlite3") as db:
                return [row[0] for row in db.execute(query)]
        return psql_lines(query, self.database)

    def everything_shown(self):
        return "\n".join(self.outputs) + (self.log.read_text(errors="replace") if self.log.exists() else "")


@pytest.fixture(params=BACKENDS)
def site(request, tmp_path):
    return Site(tmp_path / "site", request.param)


def assert_nothing_shows_the_password(site):
    shown = site.everything_shown()
    for piece in SECRET_PIECES + [LONG_PASSWORD[:40]]:
        assert piece not in shown


def test_a_legacy_table_logs_in_through_the_admin_and_moves_to_the_preferred_hasher(site):
    digest = sealtext.digest(SECRET)
    wrapped = sealtext.wrap(digest, memory_kib=64, iterations=1)
    site.run(f"""
        for name, value in (("digest", {digest!r}), ("wrapped", {wrapped!r})):
            User.objects.create_user(name, is_staff=True, is_superuser=True)
            set_stored(name, value)  # as imported from the legacy table
        print(json.dumps(None))
        """)
    # Before the prefixes, Django cannot read either form.
    before = site.run(f"""
        print(json.dumps([User.objects.get(username=n).check_password({SECRET!r}) for n in ("digest", "wrapped")]))
        """)
    assert before == [False, False]
    output = site.manage("sealtext_prefix")
    assert "2 of 2 values prefixed" in output
    result = site.run(f"""
        from sealtext.django.hashers import SealtextPasswordHasher
        outcome = {{}}
        for name in ("digest", "wrapped"):
            client = Client()
            marked = stored(name)
            wrong = client.post("/admin/login/", {{"username": name, "password": {SECRET!r} + "x"}})
            too_long = client.post("/admin/login/", {{"username": name, "password": {LONG_PASSWORD!r}}})
            unchanged = stored(name) == marked
            right = client.post("/admin/login/", {{"username": name, "password": {SECRET!r}, "next": "/admin/"}})
            outcome[name] = {{"marked": marked, "wrong": wrong.status_code, "too_long": too_long.status_code,
                             "unchanged": unchanged, "right": right.status_code,
                             "location": right.get("Location"), "after": stored(name),
                             "logged_in": "_auth_user_id" in client.session,
                             "still_good": User.objects.get(username=name).check_password({SECRET!r})}}
        print(json.dumps(outcome))
        """)
    assert result["digest"]["marked"] == "sealtext$" + digest
    assert result["wrapped"]["marked"] == "sealtext_argon2id" + wrapped
    for name in ("digest", "wrapped"):
        row = result[name]
        # A refused login shows the form again (200); a good one redirects to the admin.
        assert (row["wrong"], row["too_long"], row["unchanged"]) == (200, 200, True), row
        assert (row["right"], row["location"], row["logged_in"]) == (302, "/admin/", True), row
        assert row["after"].startswith("argon2$argon2id$v=19$m=64,t=1,p=1$"), row
        assert row["still_good"], row
    # The widest value the digest accepts fits Django's column, which PostgreSQL holds to 128 characters.
    widest = "sealtext_argon2id$sealtext-argon2id$v=19$m=2097152,t=2,p=16$" + "A" * 22 + "$" + "A" * 43
    assert sealtext.identify(widest[len("sealtext_argon2id"):]) == "wrapped"
    column_check = site.run(f"""
        from django.db import DataError
        set_stored("digest", {widest!r})
        fits = stored("digest") == {widest!r}
        try:
            with transaction.atomic():
                set_stored("digest", "x" * 129)
            refused = False
        except DataError:
            refused = True
        print(json.dumps([fits, refused]))
        """)
    assert column_check == [True, site.backend == "postgresql"]
    assert_nothing_shows_the_password(site)


def test_the_hashers_keep_the_contract(site):
    result = site.run(f"""
        from django.contrib.auth.hashers import check_password, identify_hasher, make_password
        from sealtext.django import SealtextArgon2idPasswordHasher, SealtextPasswordHasher
        plain, wrapped = SealtextPasswordHasher(), SealtextArgon2idPasswordHasher()
        salt = wrapped.salt()
        one, two = wrapped.encode({SECRET!r}, salt), wrapped.encode({SECRET!r}, salt)
        decoded = wrapped.decode(one)
        upgraded = []
        legacy = plain.encode({SECRET!r}, "")
        print(json.dumps({{
            "plain": legacy, "plain_id": identify_hasher(legacy).algorithm,
            "plain_decode": plain.decode(legacy), "plain_summary": plain.safe_summary(legacy),
            "plain_verify": [plain.verify({SECRET!r}, legacy), plain.verify("other", legacy),
                             plain.verify({LONG_PASSWORD!r}, legacy), plain.verify({SECRET!r}, legacy.lower()),
                             plain.verify({SECRET!r}.encode(), legacy), plain.verify(b"\\xff", legacy)],
            "same_salt_same_value": one == two, "salt_round_trip": wrapped.encode({SECRET!r}, decoded["salt"]) == one,
            "other_salt": wrapped.encode({SECRET!r}, "another salt") != one,
            "wrapped": one, "wrapped_id": identify_hasher(one).algorithm, "decoded": decoded,
            "summary": {{str(k): str(v) for k, v in wrapped.safe_summary(one).items()}},
            "wrapped_verify": [wrapped.verify({SECRET!r}, one), wrapped.verify("other", one),
                               wrapped.verify({LONG_PASSWORD!r}, one)],
            "must_update": [wrapped.must_update(one),
                            wrapped.must_update("sealtext_argon2id" + sealtext.wrap(sealtext.digest("a"),
                                                memory_kib=32, iterations=1)),
                            plain.must_update(legacy)],
            "check": check_password({SECRET!r}, legacy, setter=upgraded.append),
            "upgraded": len(upgraded),
            "make": identify_hasher(make_password({SECRET!r}, hasher="sealtext_argon2id")).algorithm,
        }}))
        """)
    digest = sealtext.digest(SECRET)
    assert result["plain"] == "sealtext$" + digest and result["plain_id"] == "sealtext"
    assert result["plain_decode"] == {"algorithm": "sealtext", "hash": digest, "salt": None}
    assert result["plain_summary"] == {"algorithm": "sealtext", "hash": digest[:3] + "*" * 29}
    assert result["plain_verify"] == [True, False, False, False, True, False]
    assert result["same_salt_same_value"] and result["salt_round_trip"] and result["other_salt"]
    assert result["wrapped_id"] == "sealtext_argon2id" and len(result["wrapped"]) <= 128
    assert result["wrapped"].startswith("sealtext_argon2id$sealtext-argon2id$v=19$m=64,t=1,p=1$")
    assert (result["decoded"]["memory_cost"], result["decoded"]["time_cost"], result["decoded"]["parallelism"]) == (
        64, 1, 1)
    summary = result["summary"]
    assert summary["salt"] == result["decoded"]["salt"][:6] + "*" * 16
    assert summary["hash"] == result["decoded"]["hash"][:6] + "*" * 37
    assert result["wrapped_verify"] == [True, False, False]
    assert result["must_update"] == [False, True, False]
    assert result["check"] and result["upgraded"] == 1
    assert result["make"] == "sealtext_argon2id"
    assert_nothing_shows_the_password(site)


def test_a_failed_check_on_a_digest_row_costs_one_run_of_the_preferred_hasher(site):
    # What an unknown user costs Django's backend, and a wrong password on a preferred row: so
    # timing does not tell the legacy accounts apart. Counted, not timed.
    result = site.run(f"""
        from django.contrib.auth import authenticate
        from legacysite.quick import QuickArgon2PasswordHasher as Preferred
        User.objects.create_user("legacy")
        set_stored("legacy", "sealtext$" + sealtext.digest({SECRET!r}))
        User.objects.create_user("wrapped")
        set_stored("wrapped", "sealtext_argon2id" + sealtext.wrap(sealtext.digest({SECRET!r}), memory_kib=64,
                                                                   iterations=1))
        counts = {{}}
        for what, name, password in (("digest, wrong", "legacy", "wrong"),
                                     ("digest, too long", "legacy", {LONG_PASSWORD!r}),
                                     ("wrapped, wrong", "wrapped", "wrong"),
                                     ("unknown user", "nobody", "wrong"),
                                     ("digest, right", "legacy", {SECRET!r})):
            Preferred.encoded = 0
            user = authenticate(username=name, password=password)
            counts[what] = [Preferred.encoded, user is not None]
        print(json.dumps(counts))
        """)
    assert result == {
        "digest, wrong": [1, False],
        "digest, too long": [1, False],
        "wrapped, wrong": [0, False],  # its own Argon2id is the cost
        "unknown user": [1, False],
        "digest, right": [1, True],  # the upgrade: the row is hashed again with the preferred hasher
    }


def test_a_failed_check_on_a_weaker_wrapped_value_makes_up_the_missing_argon2id(site):
    # Django calls harden_runtime when the row's hasher is the preferred one and must_update says
    # its value is weaker than the settings: the wrapped hasher then runs Argon2id at the settings'
    # memory for the passes the value lacks. Counted, not timed.
    result = site.run(f"""
        from sealtext.django import SealtextArgon2idPasswordHasher
        real_wrap, calls = sealtext.wrap, []
        sealtext.wrap = lambda *a, **k: calls.append(k) or real_wrap(*a, **k)
        hasher, digest = SealtextArgon2idPasswordHasher(), sealtext.digest({SECRET!r})
        outcome = []
        for memory, passes in ((32, 1), (64, 1)):  # the settings: 64 KiB, 1 pass
            value = "sealtext_argon2id" + real_wrap(digest, memory_kib=memory, iterations=passes)
            calls.clear()
            hasher.harden_runtime("wrong", value)
            outcome.append([hasher.must_update(value), [(k["memory_kib"], k["iterations"]) for k in calls]])
        print(json.dumps(outcome))
        """)
    assert result == [[True, [[64, 1]]], [False, []]]


def test_the_app_checks_its_settings(site):
    settings = site.root / "legacysite" / "settings.py"
    text = settings.read_text()
    settings.write_text(text + "\nSEALTEXT_CODEPAGE = 4242\n")
    out = subprocess.run(site.command("check"), cwd=site.root, capture_output=True, text=True)
    assert out.returncode != 0 and "sealtext.E001" in out.stderr and "4242" in out.stderr
    settings.write_text(text + "\nSEALTEXT_ARGON2ID = {'memory_kib': 64, 'iterations': 17, 'parallelism': 1}\n")
    out = subprocess.run(site.command("check"), cwd=site.root, capture_output=True, text=True)
    assert out.returncode != 0 and "sealtext.E002" in out.stderr
    settings.write_text(text)
    assert "no issues" in site.manage("check")


def test_no_exception_of_the_hashers_shows_the_password(site):
    result = site.run(f"""
        from sealtext.django import SealtextArgon2idPasswordHasher, SealtextPasswordHasher
        messages = []
        for hasher in (SealtextPasswordHasher(), SealtextArgon2idPasswordHasher()):
            try:
                hasher.encode({LONG_PASSWORD!r}, hasher.salt())
                messages.append(None)
            except sealtext.SealtextUndigestibleError as error:
                messages.append(repr(error) + str(error))
        print(json.dumps(messages))
        """)
    assert len(result) == 2 and all(result)
    for message in result:
        assert LONG_PASSWORD[:10] not in message and "xxxxxxxx" not in message


def test_the_commands_take_another_table_and_refuse_one_they_cannot_read(site):
    digest = sealtext.digest(SECRET)
    site.run(f"""
        with connection.cursor() as cursor:
            cursor.execute("CREATE TABLE legacy_accounts (account integer PRIMARY KEY, stored varchar(128))")
            cursor.executemany("INSERT INTO legacy_accounts VALUES (%s, %s)",
                               [(i, {digest!r} if i % 2 else "other") for i in range(1, 11)])
        print(json.dumps(None))
        """)
    out = site.manage("sealtext_prefix", "--table", "legacy_accounts", "--column", "stored", "--key", "account",
                      "--batch-size", "3")
    assert "5 of 10 values prefixed in 4 batches; 5 left as they were" in out
    out = site.manage("sealtext_wrap", "--table", "legacy_accounts", "--column", "stored", "--key", "account")
    assert "5 of 10 values wrapped" in out
    stored = site.run("""
        with connection.cursor() as cursor:
            cursor.execute("SELECT stored FROM legacy_accounts ORDER BY account")
            print(json.dumps([row[0] for row in cursor.fetchall()]))
        """)
    assert [v.startswith("sealtext_argon2id$") for v in stored] == [i % 2 == 1 for i in range(1, 11)]
    assert all(sealtext.verify(SECRET, v[len("sealtext_argon2id"):]) for v in stored if v != "other")
    # A name is a name: quoted, never run as SQL; one that does not exist is one line and status 1.
    for arguments in (["--table", "auth_user; DROP TABLE legacy_accounts"], ["--column", "nothing"],
                      ["--key", "nothing"]):
        done = subprocess.run(site.command("sealtext_prefix", *arguments), cwd=site.root, capture_output=True,
                              text=True)
        assert done.returncode == 1 and "cannot read" in done.stderr and "Traceback" not in done.stderr, done.stderr
    assert len(site.run("""
        with connection.cursor() as cursor:
            cursor.execute("SELECT stored FROM legacy_accounts")
            print(json.dumps(cursor.fetchall()))
        """)) == 10


def insert_rows(site, count):
    """count users: most with bare digests, the rest of other shapes that the commands leave alone."""
    return site.run(f"""
        others = ["!unusable", sealtext.digest("x").lower(), "sealtext$" + "A" * 31, "md5$$" + "0" * 32]
        with transaction.atomic():
            User.objects.bulk_create([User(username="u%05d" % i, password="") for i in range({count})],
                                     batch_size=500)
            with connection.cursor() as cursor:
                rows = []
                for user in User.objects.order_by("id").values_list("id", flat=True):
                    index = len(rows)
                    value = others[index % 4] if index % 50 == 7 else sealtext.digest("pw%d" % index)
                    rows.append((value, user))
                cursor.executemany("UPDATE auth_user SET password = %s WHERE id = %s", rows)
        print(json.dumps(sum(1 for i in range({count}) if i % 50 != 7)))
        """)


def column(site):
    return site.column()


def interrupted(site, arguments, how):
    """Runs a command until it has printed its first progress line, then stops it with the signal
    `how`. Its standard output is a pipe of one page, so that it cannot get far ahead meanwhile."""
    process = subprocess.Popen(site.command(*arguments), cwd=site.root, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    fcntl.fcntl(process.stdout.fileno(), 1031, 4096)  # F_SETPIPE_SZ
    lines = [process.stdout.readline()]
    while not lines[-1].startswith("["):
        assert lines[-1], process.stderr.read()
        lines.append(process.stdout.readline())
    process.send_signal(how)
    out, err = process.communicate(timeout=60)
    site.outputs += ["".join(lines) + out, err]
    return process.returncode, "".join(lines) + out, err


def assert_batches_whole(before, after, batch, changed):
    """The rows that changed are those of whole batches at the start of the table."""
    done = [b != a for b, a in zip(before, after)]
    last = max((i for i, d in enumerate(done) if d), default=-1)
    boundary = (last // batch + 1) * batch
    assert all(changed(v) for v in after[:boundary] if changed(v) is not None)
    assert after[boundary:] == before[boundary:]


def test_the_commands_go_over_thousands_of_rows_stop_and_go_on(site):
    total = insert_rows(site, 3000)
    before = column(site)
    digests = [v for v in before if sealtext.identify(v) == "digest"]
    assert len(digests) == total

    dry = site.manage("sealtext_prefix", "--dry-run")
    assert f"{total} of 3000 values would be prefixed; nothing was changed" in dry
    assert column(site) == before

    # Ctrl-C part way: the batch under way is rolled back, the ones done stay.
    status, out, err = interrupted(site, ["sealtext_prefix", "--batch-size", "20"], signal.SIGINT)
    assert status == 1 and "interrupted after" in err and "run the command again" in err, out + err
    middle = column(site)
    done = sum(1 for v in middle if v.startswith("sealtext$"))
    assert 0 < done < total, "the command was not stopped part way"
    assert_batches_whole(before, middle, 20, lambda v: None)
    for old, new in zip(before, middle):
        assert new == old or new == "sealtext$" + old
    out = site.manage("sealtext_prefix", "--batch-size", "500")
    assert f"{total - done} of 3000 values prefixed" in out and "[" in out
    prefixed = column(site)
    for old, new in zip(before, prefixed):
        assert new == ("sealtext$" + old if sealtext.identify(old) == "digest" else old)
    assert "0 of 3000 values prefixed" in site.manage("sealtext_prefix")

    dry = site.manage("sealtext_wrap", "--dry-run")
    assert f"{total} of 3000 values would be wrapped; nothing was changed" in dry
    # Killed part way: no batch is half written.
    status, out, err = interrupted(site, ["sealtext_wrap", "--batch-size", "25", "--jobs", "2"], signal.SIGKILL)
    assert status == -signal.SIGKILL
    middle = column(site)
    done = sum(1 for v in middle if v.startswith("sealtext_argon2id"))
    assert 0 < done < total, "the command was not stopped part way"
    out = site.manage("sealtext_wrap", "--batch-size", "400")
    assert f"{total - done} of 3000 values wrapped" in out
    wrapped = column(site)
    for old, new in zip(prefixed, wrapped):
        if old.startswith("sealtext$") and sealtext.identify(old[9:]) == "digest":
            assert new.startswith("sealtext_argon2id$sealtext-argon2id$v=19$m=64,t=1,p=1$") and len(new) <= 128
        else:
            assert new == old
    # Wrapped without any login, and still the same passwords.
    sample = [i for i in range(0, 3000, 397) if i % 50 != 7]
    result = site.run(f"""
        print(json.dumps([User.objects.get(username="u%05d" % i).check_password("pw%d" % i) for i in {sample}]
                         + [User.objects.get(username="u00000").check_password("pw1")]))
        """)
    assert result == [True] * len(sample) + [False]
    assert_nothing_shows_the_password(site)


def sealtext_command():
    command = os.environ.get("SEALTEXT_COMMAND")
    if not command:
        pytest.skip("SEALTEXT_COMMAND (the built sealtext command) is not set")
    return command


def command_verifies(password, stored):
    done = subprocess.run([sealtext_command(), "verify", stored], input=password + "\n", capture_output=True,
                          text=True)
    return done.returncode


def test_values_cross_between_django_passlib_the_command_and_the_extension(site):
    passlib = pytest.importorskip("passlib")
    del passlib
    import sealtext.passlib as handlers

    made = site.run(f"""
        from sealtext.django import SealtextArgon2idPasswordHasher, SealtextPasswordHasher
        print(json.dumps([SealtextPasswordHasher().encode({SECRET!r}, ""),
                          SealtextArgon2idPasswordHasher().encode({SECRET!r}, SealtextArgon2idPasswordHasher().salt())]))
        """)
    django_values = [made[0][len("sealtext$"):], made[1][len("sealtext_argon2id"):]]
    passlib_values = [handlers.sealtext_digest.hash(SECRET),
                      handlers.sealtext_argon2id.using(memory_cost=64, rounds=1).hash(SECRET)]
    # Django's and passlib's values, their prefixes taken off, read by the command (over the C++ library).
    for stored in django_values + passlib_values:
        assert command_verifies(SECRET, stored) == 0, stored
        assert command_verifies(SECRET + "x", stored) == 1, stored
        assert sealtext.verify(SECRET, stored)
    # The command's values read by Django and passlib.
    digest = subprocess.run([sealtext_command()], input=SECRET + "\n", capture_output=True, text=True,
                            check=True).stdout.strip()
    wrapped_line = subprocess.run([sealtext_command(), "wrap", "--argon2", "m=64,t=1,p=1"], input="7\t" + digest + "\n",
                                  capture_output=True, text=True, check=True).stdout.strip()
    command_wrapped = wrapped_line.split("\t")[-1]
    assert sealtext.identify(digest) == "digest" and sealtext.identify(command_wrapped) == "wrapped"
    values = [digest, command_wrapped]
    if site.backend == "postgresql":
        # The extension reads Django's and passlib's values, and makes its own for them to read.
        for stored in django_values + passlib_values:
            assert psql(site, "SELECT sealtext_verify(%s, %s)" % (quote(SECRET), quote(stored))) == "t"
            assert psql(site, "SELECT sealtext_verify(%s, %s)" % (quote(SECRET + "x"), quote(stored))) == "f"
        extension_digest = psql(site, "SELECT sealtext(%s)" % quote(SECRET))
        values += [extension_digest, psql(site, "SELECT sealtext_wrap(%s)" % quote(extension_digest))]
    for stored in values:
        assert handlers.sealtext_digest.identify(stored) or handlers.sealtext_argon2id.identify(stored)
        handler = handlers.sealtext_digest if sealtext.identify(stored) == "digest" else handlers.sealtext_argon2id
        assert handler.verify(SECRET, stored) and not handler.verify(SECRET + "x", stored)
    result = site.run(f"""
        from django.contrib.auth.hashers import check_password
        values = {values!r}
        marked = ["sealtext$" + v if sealtext.identify(v) == "digest" else "sealtext_argon2id" + v for v in values]
        print(json.dumps([[check_password({SECRET!r}, m), check_password({SECRET!r} + "x", m)] for m in marked]))
        """)
    assert result == [[True, False]] * len(values)
    assert_nothing_shows_the_password(site)


def quote(text):
    return "'" + text.replace("'", "''") + "'"


def psql_lines(query, database="postgres"):
    # The query goes on standard input, not the command line, where other users could read it.
    done = subprocess.run([PSQL, "-X", "-A", "-t", "-q", "-v", "ON_ERROR_STOP=1", "-d", database],
                          input=query + ";\n", capture_output=True, text=True, check=True)
    return done.stdout.splitlines()


def psql_command(query, database="postgres"):
    psql_lines(query, database)


def psql(site, query):
    return "\n".join(psql_lines(query, site.database)).strip()
