"""A failed Django login (ModelBackend.authenticate with a wrong password) on a row that still holds
a legacy digest (sealtext$…, SealtextPasswordHasher), against one on a row of the preferred hasher
(Django's Argon2 at its own parameters) and one for a user that does not exist. An attacker who
times failed logins tells these three apart unless they cost about the same; the digest check
alone (sealtext.verify of the bare digest, what a hasher without harden_runtime would spend) is
shown as well.

    PYTHONPATH=build-release/bindings/python /usr/bin/python3 bench/django_login_bench.py

One process, SQLite in memory; the contenders run alternately, several times; the figures are
medians of wall-clock time (time.perf_counter) and of the process's CPU time (time.process_time).
"""

import argparse
import statistics
import time

import django
from django.conf import settings

settings.configure(
    INSTALLED_APPS=["django.contrib.auth", "django.contrib.contenttypes", "sealtext.django"],
    DATABASES={"default": {"ENGINE": "django.db.backends.sqlite3", "NAME": ":memory:"}},
    PASSWORD_HASHERS=[
        "django.contrib.auth.hashers.Argon2PasswordHasher",
        "sealtext.django.SealtextArgon2idPasswordHasher",
        "sealtext.django.SealtextPasswordHasher",
    ],
)
django.setup()

from django.contrib.auth import authenticate  # noqa: E402
from django.contrib.auth.models import User  # noqa: E402
from django.core.management import call_command  # noqa: E402
from django.db import connection  # noqa: E402

import sealtext  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repetitions", type=int, default=9)
    args = parser.parse_args()

    call_command("migrate", verbosity=0)
    digest = sealtext.digest("the right password")
    User.objects.create_user("legacy")
    with connection.cursor() as cursor:
        cursor.execute("UPDATE auth_user SET password = %s WHERE username = 'legacy'", ["sealtext$" + digest])
    User.objects.create_user("preferred", password="the right password")
    assert User.objects.get(username="preferred").password.startswith("argon2$")

    contenders = {
        "legacy row (sealtext$)": lambda: authenticate(username="legacy", password="a wrong password"),
        "preferred row (argon2$)": lambda: authenticate(username="preferred", password="a wrong password"),
        "unknown user": lambda: authenticate(username="nobody", password="a wrong password"),
        "digest check alone": lambda: sealtext.verify("a wrong password", digest),
    }
    wall = {name: [] for name in contenders}
    cpu = {name: [] for name in contenders}
    for _ in range(args.repetitions):
        for name, run in contenders.items():
            start_wall, start_cpu = time.perf_counter(), time.process_time()
            assert not run()
            wall[name].append(time.perf_counter() - start_wall)
            cpu[name].append(time.process_time() - start_cpu)
    reference = statistics.median(wall["preferred row (argon2$)"])
    reference_cpu = statistics.median(cpu["preferred row (argon2$)"])
    print(f"{'failed login':28} {'wall ms':>9} {'cpu ms':>9} {'wall / preferred':>17} {'cpu / preferred':>16}")
    for name in contenders:
        w, c = statistics.median(wall[name]), statistics.median(cpu[name])
        print(f"{name:28} {w * 1e3:9.2f} {c * 1e3:9.2f} {w / reference:17.3f} {c / reference_cpu:16.3f}")


if __name__ == "__main__":
    main()
