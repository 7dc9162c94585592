from django.apps import AppConfig
from django.core import checks


class SealtextConfig(AppConfig):
    """The app of ``sealtext.django``: its management commands and a check of its settings. Its
    label is ``sealtext`` (the package's last part, ``django``, would clash with Django's own)."""

    name = "sealtext.django"
    label = "sealtext"
    verbose_name = "Sealtext digests"
    default = True

    def ready(self):
        checks.register(check_settings)


def check_settings(app_configs=None, **kwargs):
    """SEALTEXT_CODEPAGE must be a code page the digest has, SEALTEXT_ARGON2ID parameters it takes."""
    import sealtext

    from .hashers import argon2id_parameters, codepage

    errors = []
    try:
        sealtext.digest("", codepage())
    except (TypeError, sealtext.SealtextError) as error:
        errors.append(checks.Error(f"SEALTEXT_CODEPAGE: {error}", id="sealtext.E001"))
    try:
        p = argon2id_parameters()
        if not all(type(p[name]) is int for name in p):
            raise ValueError("memory_kib, iterations and parallelism must be int")
        # A value of these parameters that the digest reads back is one it accepts.
        shape = f"$sealtext-argon2id$v=19$m={p['memory_kib']},t={p['iterations']},p={p['parallelism']}$"
        if sealtext.identify(shape + "A" * 22 + "$" + "A" * 43) != "wrapped":
            raise ValueError("parameters outside the accepted ranges (1 to 16 lanes and passes, 8 KiB per lane to "
                             "2 GiB of memory, memory times passes at most 4 GiB)")
    except (TypeError, ValueError) as error:
        errors.append(checks.Error(f"SEALTEXT_ARGON2ID: {error}", id="sealtext.E002"))
    return errors
