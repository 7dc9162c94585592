"""What the two management commands share: a password column read in batches by its key, each
batch's changes written in one transaction, and a progress bar.

A value is changed only when it still is what was read (compare and set), so a login that
changed a row meanwhile is kept. A run that stops (Ctrl-C, a lost connection, a killed process)
loses at most its current batch's writes, and the next run goes on where it stopped: the rows it
changed no longer have the shape it looks for. No value read or written is ever printed.
"""

from django.contrib.auth import get_user_model
from django.core.management.base import BaseCommand, CommandError
from django.db import DEFAULT_DB_ALIAS, DatabaseError, connections, transaction

BAR_WIDTH = 30


class RowCommand(BaseCommand):
    """A command that changes the values of one shape in a password column into another."""

    #: what the values become, for the messages ("prefixed", "wrapped")
    verb = ""

    def change(self, values):
        """The new value of each of `values` (in order), or None to leave one as it is."""
        raise NotImplementedError

    def add_arguments(self, parser):
        user = get_user_model()._meta
        parser.add_argument("--table", default=user.db_table,
                            help=f"the table that holds the passwords (default: {user.db_table})")
        parser.add_argument("--column", default=user.get_field("password").column,
                            help="its password column (default: the user model's, password)")
        parser.add_argument("--key", default=None,
                            help="a unique, ordered key column to go through the table by "
                                 "(default: the user model's primary key for its table, else id)")
        parser.add_argument("--batch-size", type=int, default=500,
                            help="rows read and written in one transaction (default: 500)")
        parser.add_argument("--dry-run", action="store_true",
                            help="count the values that would change, and change nothing")
        parser.add_argument("--database", default=DEFAULT_DB_ALIAS,
                            help=f"the database to work on (default: {DEFAULT_DB_ALIAS})")

    def handle(self, *args, **options):
        if options["batch_size"] < 1:
            raise CommandError("--batch-size must be 1 or more")
        user = get_user_model()._meta
        key = options["key"] or (user.pk.column if options["table"] == user.db_table else "id")
        connection = connections[options["database"]]
        quote = connection.ops.quote_name
        table, column, key_column = quote(options["table"]), quote(options["column"]), quote(key)
        dry_run = self.dry_run = options["dry_run"]
        self.verbosity = options["verbosity"]
        self.interactive_bar = self.verbosity >= 1 and hasattr(self.stdout, "isatty") and self.stdout.isatty()
        name = self.__module__.rsplit(".", 1)[-1]

        try:
            with connection.cursor() as cursor:
                # Asked of the database's catalogue: SQLite would take an unknown quoted name for a string.
                if options["table"] not in connection.introspection.table_names(cursor):
                    raise CommandError(f"{name}: cannot read {options['table']}: no such table")
                columns = {c.name for c in connection.introspection.get_table_description(cursor, options["table"])}
                for wanted in (options["column"], key):
                    if wanted not in columns:
                        raise CommandError(f"{name}: cannot read {options['table']}.{wanted}: no such column")
                cursor.execute(f"SELECT COUNT(*) FROM {table}")
                total = cursor.fetchone()[0]
        except DatabaseError as error:
            raise CommandError(f"{name}: cannot read {options['table']}: {str(error).strip()}") from None
        self.say(f"{name}: {options['table']}.{options['column']}, {total} rows, batches of {options['batch_size']}"
                 + (" (dry run: nothing is changed)" if dry_run else ""))

        checked = changed = batches = 0
        last = None
        try:
            while True:
                with connection.cursor() as cursor:
                    if last is None:
                        cursor.execute(f"SELECT {key_column}, {column} FROM {table} ORDER BY {key_column} LIMIT %s",
                                       [options["batch_size"]])
                    else:
                        cursor.execute(f"SELECT {key_column}, {column} FROM {table} WHERE {key_column} > %s "
                                       f"ORDER BY {key_column} LIMIT %s", [last, options["batch_size"]])
                    rows = cursor.fetchall()
                if not rows:
                    break
                last = rows[-1][0]
                new_values = self.change([value for _, value in rows])
                updates = [(new, row_key, old) for (row_key, old), new in zip(rows, new_values) if new is not None]
                if dry_run:
                    changed += len(updates)
                elif updates:
                    with transaction.atomic(using=options["database"]), connection.cursor() as cursor:
                        for new, row_key, old in updates:
                            cursor.execute(f"UPDATE {table} SET {column} = %s WHERE {key_column} = %s AND {column} = %s",
                                           [new, row_key, old])
                            changed += max(cursor.rowcount, 0)
                checked += len(rows)
                batches += 1
                self.progress(checked, total, changed, dry_run)
        except KeyboardInterrupt:
            self.end_bar()
            raise CommandError(f"{name}: interrupted after {checked} rows, {changed} values {self.verb} in the "
                               "batches done; run the command again to go on from there", returncode=1)
        self.end_bar()
        if dry_run:
            self.say(f"{name}: {changed} of {checked} values would be {self.verb}; nothing was changed")
        else:
            self.say(f"{name}: {changed} of {checked} values {self.verb} in {batches} batches; "
                     f"{checked - changed} left as they were")

    def say(self, line):
        if self.verbosity >= 1:
            self.stdout.write(line)

    def progress(self, checked, total, changed, dry_run):
        if self.verbosity < 1:
            return
        total = max(total, checked)
        filled = BAR_WIDTH * checked // total if total else BAR_WIDTH
        percent = 100 * checked // total if total else 100
        what = "would be " + self.verb if dry_run else self.verb
        line = f"[{'#' * filled}{'.' * (BAR_WIDTH - filled)}] {percent:3d}% {checked}/{total} rows, {changed} {what}"
        if self.interactive_bar:
            self.stdout.write("\r" + line, ending="")
            self.stdout.flush()
        else:
            self.stdout.write(line)
            self.stdout.flush()

    def end_bar(self):
        if self.interactive_bar:
            self.stdout.write("")
            self.interactive_bar = False

