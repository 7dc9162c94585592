"""Wrap a large file of stored digests on a Dask cluster.

Only the client touches files. It reads INPUT, which must be a regular file, cuts it into ranges of
whole lines of about ``blocksize`` bytes and sends each range's bytes to a worker. The worker reads
the lines with the command's own reader (``sealtext.read_stored_digests``: ``ID<TAB>DIGEST`` or a
bare ``DIGEST``, exactly as ``sealtext wrap`` takes them), wraps every digest (``sealtext.wrap``:
Argon2id, random salt) and sends back its ``ID<TAB>WRAPPED`` lines. Workers need no path of the
client's and no shared disk: a worker machine needs only this package.

The client checks each range's lines as they come back (exactly the range's IDs, in order, each with
a value wrapped with the job's parameters) and writes them to a part file of its own, atomically, in
the folder ``OUTPUT.parts``, which the job makes with mode 0700; when every part is there it checks
them again while it joins them in input order into OUTPUT, a regular file of its own that it renames
into place, and removes the folder. No file is opened through a symbolic link: the job refuses an
OUTPUT that is not a regular file and a parts folder that is not its own.

Each range is fingerprinted (BLAKE2b of its bytes) when it is read, and the fingerprints are recorded
in ``OUTPUT.parts/job.json`` with the parameters. A run that stops (a worker or the client lost,
Ctrl-C) keeps every part it finished; the same command again re-reads INPUT, compares the
fingerprints, checks the parts, and wraps only the missing ranges and those whose part does not
hold what it should. An input changed in any byte is refused, naming the first range that differs,
whatever its size and time say; an input that changes during a run fails the run before anything is
joined. A cluster with no worker for ``worker_timeout`` seconds (at the start or during the run)
fails the job.

    python3 -m sealtext.dask stored.tsv wrapped.tsv --local 4
    python3 -m sealtext.dask stored.tsv wrapped.tsv --scheduler tcp://10.0.0.5:8786
"""

from __future__ import annotations

import errno
import hashlib
import json
import logging
import os
import re
import secrets
import stat
import time
from dataclasses import dataclass
from typing import BinaryIO, Callable, Dict, Iterator, List, Optional, Tuple

from .. import read_stored_digests, wrap

__all__ = ["DEFAULT_BLOCKSIZE", "DEFAULT_WORKER_TIMEOUT", "InputChanged", "JobError", "JobMismatch", "MalformedInput",
           "Range", "WrapSummary", "local_cluster", "read_ranges", "wrap_file", "wrap_lines"]

# About 1,400 lines of a 16-byte ID: a minute of one core at the default Argon2id parameters.
DEFAULT_BLOCKSIZE = 64 * 1024
# How far a range may reach past its blocksize to end at a line end. Far longer than any line the
# reader takes, so that a range cut inside a line cuts one the reader refuses anyway.
MAX_LINE = 64 * 1024

_JOB_FILE = "job.json"
_JOB_FORMAT = 2


class JobError(Exception):
    """A job that cannot go on; ``str()`` is one line that names the file and the reason."""


class MalformedInput(JobError, ValueError):
    """A line the reader refuses: ``line`` its number (from 1), ``reason`` why, ``path`` the input
    once the client has named it."""

    def __init__(self, line: int, reason: str, path: Optional[str] = None) -> None:
        super().__init__(line, reason, path)
        self.line = line
        self.reason = reason
        self.path = path

    def __str__(self) -> str:
        where = f"{self.path}: " if self.path else ""
        return f"{where}line {self.line}: {self.reason}"


class JobMismatch(JobError, RuntimeError):
    """The parts folder belongs to other parameters or is not a job's."""


class InputChanged(JobError):
    """The input is not what its fingerprints say: changed since the parts were made, or during the
    run."""


@dataclass(frozen=True)
class Range:
    """Whole lines of the input: bytes [start, end), the first of them line ``first_line``."""

    start: int
    end: int
    first_line: int
    fingerprint: str  # BLAKE2b of the bytes, hexadecimal

    def describe(self, index: int) -> str:
        return f"range {index} (bytes {self.start} to {self.end}, from line {self.first_line})"


@dataclass(frozen=True)
class WrapSummary:
    partitions: int  # ranges the input was cut into
    resumed: int  # of them, parts a previous run had finished
    lines: int  # ID<TAB>WRAPPED lines in the output


# Dask starts its workers with MALLOC_TRIM_THRESHOLD_=65536, which also stops glibc from raising its
# mmap threshold as large blocks come and go: every wrap's Argon2id block is then a fresh mapping,
# faulted in and zeroed, which made a wrap cost several times its own work. The local workers keep
# blocks up to 32 MiB (a default wrap takes 19 MiB) on the heap, and give memory back above 256 MiB.
WORKER_MALLOC = {"MALLOC_MMAP_THRESHOLD_": 32 << 20, "MALLOC_TRIM_THRESHOLD_": 256 << 20}


# How long the job waits when the cluster has no worker, at the start or during the run, before it
# fails; a local worker that has not started in this time is given up.
DEFAULT_WORKER_TIMEOUT = 60.0


def local_cluster(workers: int, threads_per_worker: int = 1, silence_logs: int = logging.ERROR,
                  start_timeout: Optional[float] = DEFAULT_WORKER_TIMEOUT, wait: bool = True):
    """A distributed.LocalCluster of worker processes on this machine that listens on 127.0.0.1 only:
    the scheduler, the workers and their nannies, and their HTTP servers (which Dask would otherwise
    open on every address, the scheduler's on port 8787). Its workers keep Argon2id's blocks on the
    heap (WORKER_MALLOC); an environment variable of the same name set by the caller wins. Their own
    log lines are held to ``silence_logs`` too.

    A worker process that has not started within ``start_timeout`` seconds is given up, so that
    workers lost while they start cannot hold the cluster. With ``wait=False`` the cluster is
    returned at once and its workers start in the background (a job then waits for them with its
    own bound); with ``wait=True`` it is returned once they have started, and raises if they do not.
    """
    import dask
    from distributed import LocalCluster

    environ = {**dask.config.get("distributed.nanny.pre-spawn-environ"), **WORKER_MALLOC,
               "DASK_LOGGING__DISTRIBUTED": logging.getLevelName(silence_logs).lower()}
    with dask.config.set({"distributed.nanny.pre-spawn-environ": environ}):
        cluster = LocalCluster(n_workers=workers if wait else 0, threads_per_worker=threads_per_worker,
                               processes=True, host="127.0.0.1", dashboard_address="127.0.0.1:0",
                               worker_dashboard_address="127.0.0.1:0", silence_logs=silence_logs,
                               death_timeout=start_timeout)
        if not wait:
            cluster.scale(workers)
        return cluster


def _fingerprint(data: bytes) -> str:
    return hashlib.blake2b(data, digest_size=32).hexdigest()


def read_ranges(f: BinaryIO, blocksize: int) -> Iterator[Tuple[Range, bytes]]:
    """Cuts the file, read from its start, into ranges of ``blocksize`` bytes each carried on to the
    end of the line under way (at most MAX_LINE bytes further); yields each range with its bytes."""
    if blocksize <= 0:
        raise ValueError("blocksize must be positive")
    f.seek(0)
    start, first_line = 0, 1
    while True:
        data = f.read(blocksize)
        if not data:
            return
        if not data.endswith(b"\n"):
            data += f.readline(MAX_LINE)
        yield Range(start, start + len(data), first_line, _fingerprint(data)), data
        start += len(data)
        first_line += data.count(b"\n")


def wrap_lines(data: bytes, first_line: int, file_start: bool, memory_kib: int, iterations: int,
               parallelism: int) -> bytes:
    """The ``ID<TAB>WRAPPED`` lines of a range's bytes; runs on a worker. Raises MalformedInput for
    the first line the reader refuses."""
    lines = read_stored_digests(data, first_line=first_line, file_start=file_start)
    refused = next((line for line in lines if line.fault is not None), None)
    if refused is not None:
        raise MalformedInput(refused.line, refused.fault)
    return b"".join(line.id + b"\t" + wrap(line.digest, memory_kib=memory_kib, iterations=iterations,
                                           parallelism=parallelism).encode("ascii") + b"\n" for line in lines)


def _kind(mode: int) -> str:
    kinds = [(stat.S_ISDIR, "a folder"), (stat.S_ISLNK, "a symbolic link"), (stat.S_ISFIFO, "a FIFO or pipe"),
             (stat.S_ISCHR, "a character device"), (stat.S_ISBLK, "a block device"), (stat.S_ISSOCK, "a socket")]
    return next((name for test, name in kinds if test(mode)), "not a regular file")


def _not_regular_output(output_path: str, mode: int) -> JobError:
    return JobError(f"{output_path}: is {_kind(mode)}, not a regular file; the job writes only a regular file of its "
                    "own")


def check_paths(input_path: str, output_path: str) -> None:
    """Refuses, before any work, an input that is not a regular file and an output that cannot be
    one: a folder, a path in no folder, the input itself, or anything there that is not a regular
    file (a device, a FIFO, a symbolic link, which the job would replace rather than write)."""
    try:
        input_stat = os.stat(input_path)
    except OSError as error:
        raise JobError(f"cannot read {input_path}: {error.strerror}") from None
    if not stat.S_ISREG(input_stat.st_mode):
        raise JobError(f"{input_path}: is {_kind(input_stat.st_mode)}, not a regular file; the job reads its input "
                       "more than once")
    try:
        output_stat: Optional[os.stat_result] = os.lstat(output_path)
    except OSError:
        output_stat = None
    if output_stat is not None and stat.S_ISDIR(output_stat.st_mode):
        raise JobError(f"{output_path}: is a folder; name the file to write")
    folder = os.path.dirname(os.path.abspath(output_path))
    if not os.path.isdir(folder):
        raise JobError(f"cannot write {output_path}: {folder} is not a folder")
    if output_stat is not None and not stat.S_ISREG(output_stat.st_mode):
        raise _not_regular_output(output_path, output_stat.st_mode)
    if output_stat is not None and os.path.samestat(input_stat, output_stat):
        raise JobError(f"{output_path}: is the input")
    parts = output_path + ".parts"
    if os.path.lexists(parts) and not stat.S_ISDIR(os.lstat(parts).st_mode):
        raise JobError(f"{parts}: is in the way of the parts folder")


def _open_input(path: str) -> BinaryIO:
    """The input, opened without waiting for a writer should it have become a FIFO since checked."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError as error:
        raise JobError(f"cannot read {path}: {error.strerror}") from None
    mode = os.fstat(fd).st_mode
    if not stat.S_ISREG(mode):
        os.close(fd)
        raise JobError(f"{path}: is {_kind(mode)}, not a regular file; the job reads its input more than once")
    os.set_blocking(fd, True)
    return os.fdopen(fd, "rb")


def _cut(f: BinaryIO, path: str, blocksize: int) -> List[Range]:
    try:
        return [found for found, _ in read_ranges(f, blocksize)]
    except OSError as error:
        raise JobError(f"cannot read {path}: {error.strerror}") from None


def _first_difference(recorded: List[Range], current: List[Range]) -> Optional[Tuple[int, Range]]:
    """The index of the first range that differs, with the range as recorded (or as found, when the
    record has no range there); None when all are the same."""
    for index in range(max(len(recorded), len(current))):
        if index >= len(recorded) or index >= len(current) or recorded[index] != current[index]:
            return index, recorded[index] if index < len(recorded) else current[index]
    return None


def _write_atomically(folder: int, name: str, shown: str, write: Callable[[BinaryIO], None], mode: int = 0o600,
                      before_rename: Optional[Callable[[], None]] = None) -> None:
    """Writes the file ``name`` of the folder (a descriptor) through a temporary file beside it that
    this call makes (O_EXCL, never through a link), flushed to disk and renamed over ``name``, so
    that the name holds what it held or the whole file. ``before_rename`` may refuse the rename at
    the last moment. A failure names the file as ``shown``."""
    temporary = f"{name}.tmp{secrets.token_hex(8)}"
    try:
        fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, mode,
                     dir_fd=folder)
    except OSError as error:
        raise JobError(f"cannot write {shown}: {error.strerror or error}") from None
    try:
        with os.fdopen(fd, "wb") as f:
            write(f)
            f.flush()
            os.fsync(f.fileno())
        if before_rename is not None:
            before_rename()
        os.rename(temporary, name, src_dir_fd=folder, dst_dir_fd=folder)
        os.fsync(folder)
    except BaseException as error:
        try:
            os.unlink(temporary, dir_fd=folder)
        except OSError:
            pass
        if isinstance(error, OSError):
            raise JobError(f"cannot write {shown}: {error.strerror or error}") from None
        raise


def _job_record(ranges: List[Range], blocksize: int, memory_kib: int, iterations: int,
                parallelism: int) -> Dict[str, object]:
    return {"format": _JOB_FORMAT, "blocksize": blocksize, "memory_kib": memory_kib, "iterations": iterations,
            "parallelism": parallelism,
            "ranges": [[r.start, r.end, r.first_line, r.fingerprint] for r in ranges]}


_PART_NAME = re.compile(r"part-(\d{8})")
_NO_LINKS = os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC


class _Parts:
    """The job's parts folder, OUTPUT.parts: made by the job with mode 0700, or found so, owned by
    the job's user and holding a job file of its own. Every file in it is named relative to the
    folder's descriptor and opened without following links."""

    def __init__(self, folder: int, name: str, shown: str) -> None:
        self.folder = folder  # the output's folder
        self.name = name
        self.shown = shown
        self.fd = -1

    def path(self, name: str) -> str:
        return os.path.join(self.shown, name)

    def refuse(self, reason: str) -> JobMismatch:
        return JobMismatch(f"{self.shown}: {reason}; remove it to start over")

    def open(self) -> bool:
        """Makes the folder, or opens the one there once it is the job's user's own with mode 0700;
        True when it was made here."""
        mask = os.umask(0o077)
        try:
            os.mkdir(self.name, 0o700, dir_fd=self.folder)
            made = True
        except FileExistsError:
            made = False
        finally:
            os.umask(mask)
        try:
            self.fd = os.open(self.name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC,
                              dir_fd=self.folder)
        except OSError as error:
            if error.errno in (errno.ELOOP, errno.ENOTDIR):
                raise JobError(f"{self.shown}: is in the way of the parts folder") from None
            raise
        found = os.fstat(self.fd)
        if found.st_uid != os.geteuid():
            raise self.refuse("belongs to another user, and the job uses only a parts folder of its own")
        if stat.S_IMODE(found.st_mode) != 0o700:
            raise self.refuse(f"has mode {stat.S_IMODE(found.st_mode):04o}, not the 0700 the job makes it with")
        return made

    def read(self, name: str, what: str) -> Optional[bytes]:
        """A regular file of the job's user in the folder, never through a link; None when the name
        is something else."""
        try:
            fd = os.open(name, os.O_RDONLY | _NO_LINKS, dir_fd=self.fd)
        except OSError as error:
            if error.errno == errno.ELOOP:
                return None
            raise JobError(f"cannot read {self.path(name)}: {error.strerror}") from None
        with os.fdopen(fd, "rb") as f:
            found = os.fstat(fd)
            if not stat.S_ISREG(found.st_mode) or found.st_uid != os.geteuid() or found.st_mode & 0o077:
                return None
            try:
                return f.read()
            except OSError as error:
                raise JobError(f"cannot read {what} {self.path(name)}: {error.strerror}") from None

    def remove(self, name: str) -> None:
        try:
            os.unlink(name, dir_fd=self.fd)
        except FileNotFoundError:
            pass

    def remove_all(self) -> None:
        try:
            for name in os.listdir(self.fd):
                self.remove(name)
            os.rmdir(self.name, dir_fd=self.folder)
        except OSError:
            pass

    def close(self) -> None:
        if self.fd >= 0:
            os.close(self.fd)
            self.fd = -1


def _prepare_parts(parts: _Parts, job: Dict[str, object], input_path: str) -> None:
    """Makes the parts folder for the job, or checks that the one there is the same job's, over the
    same input, byte for byte."""
    try:
        made = parts.open()
        names = [] if made else os.listdir(parts.fd)
        if _JOB_FILE in names:
            text = parts.read(_JOB_FILE, "the job file")
            if text is None:
                raise parts.refuse(f"its {_JOB_FILE} is not a file the job wrote")
            try:
                found = json.loads(text)
            except ValueError:
                found = None
            settings = [key for key in job if key != "ranges"]
            if not isinstance(found, dict) or any(found.get(key) != job[key] for key in settings):
                raise parts.refuse("holds parts of other parameters or another job")
            try:
                recorded = [Range(*r) for r in found["ranges"]]
            except (KeyError, TypeError):
                raise parts.refuse(f"its {_JOB_FILE} is damaged") from None
            difference = _first_difference(recorded, [Range(*r) for r in job["ranges"]])
            if difference is not None:
                index, changed = difference
                raise InputChanged(f"{input_path}: changed since the parts in {parts.shown} were made: "
                                   f"{changed.describe(index)} differs; remove {parts.shown} to start over")
        elif any(".tmp" not in name for name in names):
            raise parts.refuse(f"is not empty and has no {_JOB_FILE}")
        for name in names:
            if ".tmp" in name:  # left by a run cut short while writing
                parts.remove(name)
    except OSError as error:
        raise JobError(f"cannot use {parts.shown}: {error.strerror or error}") from None
    if _JOB_FILE not in names:
        _write_atomically(parts.fd, _JOB_FILE, parts.path(_JOB_FILE),
                          lambda f: f.write(json.dumps(job, sort_keys=True).encode("utf-8")))


def _wrapped_pattern(memory_kib: int, iterations: int, parallelism: int) -> "re.Pattern[bytes]":
    """A value exactly as ``wrap`` writes it with these parameters: 16 bytes of salt and 32 of hash
    in unpadded base64, the bits past their ends zero."""
    return re.compile(rb"\$sealtext-argon2id\$v=19\$m=%d,t=%d,p=%d\$[A-Za-z0-9+/]{21}[AQgw]"
                      rb"\$[A-Za-z0-9+/]{42}[AEIMQUYcgkosw048]" % (memory_kib, iterations, parallelism))


def _lines_fault(data: bytes, ids: List[bytes], wrapped: "re.Pattern[bytes]") -> Optional[str]:
    """Why ``data`` is not a range's ``ID<TAB>WRAPPED`` lines: exactly its IDs, in order, each with a
    value wrapped with the job's parameters; None when it is."""
    lines = data.split(b"\n")
    if lines.pop() != b"":
        return "its last line has no line end"
    if len(lines) != len(ids):
        return f"{len(lines)} lines for the range's {len(ids)}"
    for number, (line, ident) in enumerate(zip(lines, ids), 1):
        if not (line.startswith(ident + b"\t") and wrapped.fullmatch(line, len(ident) + 1)):
            return f"line {number} is not the range's ID {number} with a value wrapped with the job's parameters"
    return None


class _WorkerWatch:
    """Ends a job whose cluster has had no worker for ``timeout`` seconds, at the start or later."""

    def __init__(self, client, timeout: float, parts: str) -> None:
        self.client = client
        self.timeout = timeout
        self.parts = parts
        self.seen = time.monotonic()
        self.asked = 0.0

    def saw(self) -> None:
        self.seen = time.monotonic()

    def check(self) -> None:
        now = time.monotonic()
        if now - self.asked < 1:
            return
        self.asked = now
        try:
            if self.client.nthreads(callback_timeout=max(1.0, self.timeout / 2)):
                self.seen = now
        except Exception:  # noqa: BLE001 - a scheduler that does not answer has no worker for us
            pass
        if now - self.seen > self.timeout:
            raise JobError(f"the cluster has had no worker for {self.timeout:g} s; the finished parts stay in "
                           f"{self.parts}")

    def wait_for_one(self) -> None:
        try:
            self.client.wait_for_workers(1, timeout=self.timeout)
        except TimeoutError:
            raise JobError(f"no worker joined the cluster in {self.timeout:g} s") from None
        self.saw()


def _window(client) -> int:
    """Ranges in flight at once: enough to keep every worker thread busy, few enough to bound memory."""
    threads = sum(client.nthreads().values())
    return max(2, 2 * threads)


def wrap_file(input_path: str, output_path: str, client, *, blocksize: int = DEFAULT_BLOCKSIZE,
              memory_kib: int = 19456, iterations: int = 2, parallelism: int = 1,
              worker_timeout: float = DEFAULT_WORKER_TIMEOUT,
              on_part: Optional[Callable[[int], None]] = None) -> WrapSummary:
    """Wraps every digest of INPUT on the client's cluster and writes ``ID<TAB>WRAPPED`` lines to
    OUTPUT in input order, resuming from the parts of an earlier run of the same job.

    ``on_part(index)`` is called on the client after each part is on disk. Raises JobError (one
    line naming the file and the reason): MalformedInput for a line the reader refuses,
    InputChanged for an input that is not what the parts or the run read, JobMismatch for a parts
    folder that is not this job's, JobError when the cluster has had no worker for
    ``worker_timeout`` seconds or a part is not what it should be at the join. The parts finished
    before stay for the next run.
    """
    from distributed import as_completed
    from distributed.scheduler import KilledWorker

    check_paths(input_path, output_path)
    # One wrap here, so that parameters libargon2 refuses fail the job at once, not on every worker.
    wrap("0" * 32, memory_kib=memory_kib, iterations=iterations, parallelism=parallelism)
    wrapped = _wrapped_pattern(memory_kib, iterations, parallelism)
    folder_path = os.path.dirname(os.path.abspath(output_path))
    output_name = os.path.basename(output_path)
    try:
        folder = os.open(folder_path, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    except OSError as error:
        raise JobError(f"cannot write {output_path}: {error.strerror}") from None
    parts = _Parts(folder, output_name + ".parts", output_path + ".parts")
    try:
        with _open_input(input_path) as f:
            ranges = _cut(f, input_path, blocksize)
            _prepare_parts(parts, _job_record(ranges, blocksize, memory_kib, iterations, parallelism), input_path)

            def changed_during_run(index: int) -> InputChanged:
                return InputChanged(f"{input_path}: changed during the run: {ranges[index].describe(index)} "
                                    f"differs; remove {parts.shown} and run again")

            def read_range(index: int) -> bytes:
                found = ranges[index]
                try:
                    f.seek(found.start)
                    data = f.read(found.end - found.start)
                except OSError as error:
                    raise JobError(f"cannot read {input_path}: {error.strerror}") from None
                if _fingerprint(data) != found.fingerprint:
                    raise changed_during_run(index)
                return data

            def range_ids(index: int, data: bytes) -> List[bytes]:
                lines = read_stored_digests(data, first_line=ranges[index].first_line, file_start=index == 0)
                refused = next((line for line in lines if line.fault is not None), None)
                if refused is not None:
                    raise MalformedInput(refused.line, refused.fault, input_path)
                return [line.id for line in lines]

            def part_fault(index: int, name: str) -> Optional[str]:
                data = parts.read(name, "the part")
                if data is None:
                    return "not a regular file the job wrote"
                return _lines_fault(data, range_ids(index, read_range(index)), wrapped)

            # Parts of an earlier run are taken only when they hold what they should; others are
            # made again.
            finished: Dict[int, str] = {}
            for name in os.listdir(parts.fd):
                match = _PART_NAME.fullmatch(name)
                if match is None:
                    continue
                index = int(match[1])
                if index < len(ranges) and part_fault(index, name) is None:
                    finished[index] = name
                else:
                    parts.remove(name)
            missing = [index for index in range(len(ranges)) if index not in finished]

            to_submit = iter(missing)
            # Each range in flight, by its future's key: its index, its future, its IDs.
            outstanding: Dict[str, Tuple[int, object, List[bytes]]] = {}
            in_flight = as_completed(loop=client.loop)
            watch = _WorkerWatch(client, worker_timeout, parts.shown)

            def submit_next() -> None:
                index = next(to_submit, None)
                if index is None:
                    return
                data = read_range(index)
                ids = range_ids(index, data)
                future = client.submit(wrap_lines, data, ranges[index].first_line, index == 0, memory_kib,
                                       iterations, parallelism, pure=False,
                                       key=f"sealtext-wrap-{index}-{os.urandom(8).hex()}")
                outstanding[future.key] = (index, future, ids)
                in_flight.add(future)

            try:
                if missing:
                    watch.wait_for_one()
                for _ in range(_window(client)):
                    submit_next()
                while outstanding:
                    done = in_flight.next_batch(block=False)
                    if not done:
                        watch.check()
                        time.sleep(0.05)
                        continue
                    watch.saw()
                    for future in done:
                        index, _, ids = outstanding.pop(future.key)
                        try:
                            data = future.result()
                        except MalformedInput as error:
                            raise MalformedInput(error.line, error.reason, input_path) from None
                        except KilledWorker:
                            raise JobError(f"{input_path}: {ranges[index].describe(index)}: every worker that ran "
                                           f"it died, as many times as Dask allows; the finished parts stay in "
                                           f"{parts.shown}") from None
                        fault = _lines_fault(data, ids, wrapped)
                        if fault is not None:
                            raise JobError(f"{input_path}: {ranges[index].describe(index)}: the lines a worker sent "
                                           f"back are not the range's wrapped: {fault}")
                        name = f"part-{index:08d}"
                        _write_atomically(parts.fd, name, parts.path(name), lambda part: part.write(data))
                        finished[index] = name
                        future.release()
                        if on_part is not None:
                            on_part(index)
                        submit_next()
            finally:
                # On a failure, the ranges still in flight are given up; their parts are not written.
                if outstanding:
                    in_flight.clear()
                    client.cancel([future for _, future, _ in outstanding.values()])

            # The whole input once more, and the file at the path still the one read: an input that
            # changed under the run fails it here, before the join.
            difference = _first_difference(ranges, _cut(f, input_path, blocksize))
            if difference is not None:
                raise changed_during_run(difference[0])
            try:
                replaced = not os.path.samestat(os.fstat(f.fileno()), os.stat(input_path))
            except OSError:
                replaced = True
            if replaced:
                raise JobError(f"{input_path}: was replaced during the run; remove {parts.shown} and run again")

            lines = 0

            def join(out: BinaryIO) -> None:
                # Each part is checked again as it is joined, against its range as read now.
                nonlocal lines
                for index in range(len(ranges)):
                    name = finished[index]
                    ids = range_ids(index, read_range(index))
                    data = parts.read(name, "the part")
                    fault = "not a regular file the job wrote" if data is None else _lines_fault(data, ids, wrapped)
                    if fault is not None:
                        parts.remove(name)
                        raise JobError(f"{parts.path(name)}: does not hold {ranges[index].describe(index)} wrapped "
                                       f"with the job's parameters ({fault}); removed: run again to make it anew")
                    out.write(data)
                    lines += len(ids)

            def output_still_replaceable() -> None:
                try:
                    there = os.stat(output_name, dir_fd=folder, follow_symlinks=False)
                except FileNotFoundError:
                    return
                if not stat.S_ISREG(there.st_mode):
                    raise _not_regular_output(output_path, there.st_mode)

            _write_atomically(folder, output_name, output_path, join, mode=0o666,
                              before_rename=output_still_replaceable)
        parts.remove_all()
    finally:
        parts.close()
        os.close(folder)
    return WrapSummary(partitions=len(ranges), resumed=len(ranges) - len(missing), lines=lines)
