"""Sealtext digests in Django: both stored forms log in, and move to Django's own hashers.

    INSTALLED_APPS += ["sealtext.django"]
    PASSWORD_HASHERS = [
        "django.contrib.auth.hashers.Argon2PasswordHasher",
        "sealtext.django.SealtextArgon2idPasswordHasher",
        "sealtext.django.SealtextPasswordHasher",
    ]
    SEALTEXT_CODEPAGE = 936

``manage.py sealtext_prefix`` marks the bare digests of a password column as ``sealtext$…`` and
``manage.py sealtext_wrap`` wraps those in Argon2id without any login; Django moves each user to
``PASSWORD_HASHERS[0]`` on their next good login.
"""

from .hashers import SealtextArgon2idPasswordHasher, SealtextPasswordHasher

__all__ = ["SealtextPasswordHasher", "SealtextArgon2idPasswordHasher"]
