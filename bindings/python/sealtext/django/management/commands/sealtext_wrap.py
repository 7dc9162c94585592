"""manage.py sealtext_wrap: wraps every ``sealtext$…`` value of a password column in Argon2id.

Each becomes ``sealtext_argon2id$sealtext-argon2id$v=19$…`` with the parameters of
``SEALTEXT_ARGON2ID`` and a fresh salt, without any login: a stolen table then costs an attacker
Argon2id per guess, and the users still log in with the same passwords. Only values of exactly
``sealtext$`` and 32 upper-case digits change.
"""

import os
from concurrent.futures import ThreadPoolExecutor

import sealtext

from ...hashers import DIGEST_PREFIX, SealtextArgon2idPasswordHasher
from ..rows import RowCommand


class Command(RowCommand):
    help = ("Wraps every sealtext$ value of a password column in Argon2id (sealtext_argon2id...), with the "
            "parameters of SEALTEXT_ARGON2ID, in batches of one transaction each; run it again to go on after a "
            "stop.")
    verb = "wrapped"

    def add_arguments(self, parser):
        super().add_arguments(parser)
        parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1,
                            help="values wrapped at once, on as many threads (default: the CPUs)")

    def handle(self, *args, **options):
        self.jobs = max(1, options["jobs"])
        self.hasher = SealtextArgon2idPasswordHasher()
        return super().handle(*args, **options)

    def change(self, values):
        digests = [value[len(DIGEST_PREFIX):] if self._is_marked(value) else None for value in values]
        if self.dry_run:
            return [None if digest is None else "" for digest in digests]
        with ThreadPoolExecutor(self.jobs) as pool:
            return list(pool.map(lambda digest: None if digest is None else self.hasher.encode_digest(digest),
                                 digests))

    @staticmethod
    def _is_marked(value):
        return (isinstance(value, str) and value.startswith(DIGEST_PREFIX)
                and sealtext.identify(value[len(DIGEST_PREFIX):]) == "digest")
