"""Wrap a large file of stored digests on a Dask cluster.

Only the client touches files. It reads INPUT, which must be a regular file, cuts it into ranges of
whole lines of about ``blocksize`` bytes and sends each range's bytes to a worker. The worker reads
the lines with the command's own reader (``sealtext.read_stored_digests``: ``ID<TAB>DIGEST`` or a
bare ``DIGEST``, exactly as ``sealtext wrap`` takes them), wraps every digest (``sealtext.wrap``:
Argon2id, random salt) and sends back its ``ID<TAB>WRAPPED`` lines. Workers need no path of the
client's and no shared disk: a worker machine needs only this package.

The client writes each range's lines to a part file of its own, atomically, in the folder
``OUTPUT.parts``; when every part is there it joins them in input order into OUTPUT and removes the
folder.

Each range is fingerprinted (BLAKE2b of its bytes) when it is read, and the fingerprints are recorded
in ``OUTPUT.parts/job.json`` with the parameters. A run that stops (a worker or the client lost,
Ctrl-C) keeps every part it finished; the same command again re-reads INPUT, compares the
fingerprints, and wraps only the missing ranges. An input changed in any byte is refused, naming the
first range that differs, whatever its size and time say; an input that changes during a run fails
the run before anything is joined.

    python3 -m sealtext.dask stored.tsv wrapped.tsv --local 4
    python3 -m sealtext.dask stored.tsv wrapped.tsv --scheduler tcp://10.0.0.5:8786
"""

from __future__ import annotations

import hashlib
import json
import logging
import os
import shutil
import stat
from dataclasses import dataclass
from typing import BinaryIO, Callable, Dict, Iterator, List, Optional, Tuple

from .. import read_stored_digests, wrap

__all__ = ["DEFAULT_BLOCKSIZE", "InputChanged", "JobError", "JobMismatch", "MalformedInput", "Range", "WrapSummary",
           "local_cluster", "read_ranges", "wrap_file", "wrap_lines"]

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


def local_cluster(workers: int, threads_per_worker: int = 1, silence_logs: int = logging.ERROR):
    """A distributed.LocalCluster of worker processes on this machine that listens on 127.0.0.1 only:
    the scheduler, the workers and their nannies, and their HTTP servers (which Dask would otherwise
    open on every address, the scheduler's on port 8787). Its workers keep Argon2id's blocks on the
    heap (WORKER_MALLOC); an environment variable of the same name set by the caller wins."""
    import dask
    from distributed import LocalCluster

    environ = {**dask.config.get("distributed.nanny.pre-spawn-environ"), **WORKER_MALLOC}
    with dask.config.set({"distributed.nanny.pre-spawn-environ": environ}):
        return LocalCluster(n_workers=workers, threads_per_worker=threads_per_worker, processes=True,
                            host="127.0.0.1", dashboard_address="127.0.0.1:0", worker_dashboard_address="127.0.0.1:0",
                            silence_logs=silence_logs)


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
    kinds = [(stat.S_ISDIR, "a folder"), (stat.S_ISFIFO, "a FIFO or pipe"), (stat.S_ISCHR, "a character device"),
             (stat.S_ISBLK, "a block device"), (stat.S_ISSOCK, "a socket")]
    return next((name for test, name in kinds if test(mode)), "not a regular file")


def check_paths(input_path: str, output_path: str) -> None:
    """Refuses, before any work, an input that is not a regular file and an output that cannot be
    one: a folder, a path in no folder, the input itself."""
    try:
        input_stat = os.stat(input_path)
    except OSError as error:
        raise JobError(f"cannot read {input_path}: {error.strerror}") from None
    if not stat.S_ISREG(input_stat.st_mode):
        raise JobError(f"{input_path}: is {_kind(input_stat.st_mode)}, not a regular file; the job reads its input "
                       "more than once")
    if os.path.isdir(output_path):
        raise JobError(f"{output_path}: is a folder; name the file to write")
    folder = os.path.dirname(os.path.abspath(output_path))
    if not os.path.isdir(folder):
        raise JobError(f"cannot write {output_path}: {folder} is not a folder")
    if os.path.exists(output_path) and os.path.samefile(input_path, output_path):
        raise JobError(f"{output_path}: is the input")
    parts = os.path.abspath(output_path) + ".parts"
    if os.path.lexists(parts) and not os.path.isdir(parts):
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


def _fsync_folder(folder: str) -> None:
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


def _write_atomically(path: str, write: Callable[[BinaryIO], None]) -> None:
    """Writes the file through a temporary one beside it, flushed to disk and renamed over it, so
    that the path holds either nothing or the whole file. A failure names the file."""
    temporary = f"{path}.tmp{os.getpid()}"
    try:
        with open(temporary, "wb") as f:
            write(f)
            f.flush()
            os.fsync(f.fileno())
        os.replace(temporary, path)
        _fsync_folder(os.path.dirname(os.path.abspath(path)))
    except BaseException as error:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        if isinstance(error, OSError) and error.filename in (None, temporary, path):
            raise JobError(f"cannot write {path}: {error.strerror or error}") from None
        raise


def _part_path(parts: str, index: int, lines: int) -> str:
    return os.path.join(parts, f"part-{index:08d}-{lines}")


def _job_record(ranges: List[Range], blocksize: int, memory_kib: int, iterations: int,
                parallelism: int) -> Dict[str, object]:
    return {"format": _JOB_FORMAT, "blocksize": blocksize, "memory_kib": memory_kib, "iterations": iterations,
            "parallelism": parallelism,
            "ranges": [[r.start, r.end, r.first_line, r.fingerprint] for r in ranges]}


def _prepare_parts(parts: str, job: Dict[str, object], input_path: str) -> None:
    """Makes the parts folder for the job, or checks that the one there is the same job's, over the
    same input, byte for byte."""
    job_file = os.path.join(parts, _JOB_FILE)
    try:
        if os.path.isdir(parts) and os.path.exists(job_file):
            with open(job_file, encoding="utf-8") as f:
                try:
                    found = json.load(f)
                except ValueError:
                    found = None
            settings = [key for key in job if key != "ranges"]
            if not isinstance(found, dict) or any(found.get(key) != job[key] for key in settings):
                raise JobMismatch(f"{parts}: holds parts of other parameters or another job; remove it to start over")
            try:
                recorded = [Range(*r) for r in found["ranges"]]
            except (KeyError, TypeError):
                raise JobMismatch(f"{parts}: {_JOB_FILE} is damaged; remove the folder to start over") from None
            difference = _first_difference(recorded, [Range(*r) for r in job["ranges"]])
            if difference is not None:
                index, changed = difference
                raise InputChanged(f"{input_path}: changed since the parts in {parts} were made: "
                                   f"{changed.describe(index)} differs; remove {parts} to start over")
            for name in os.listdir(parts):
                if ".tmp" in name:  # left by a run cut short while writing
                    os.unlink(os.path.join(parts, name))
            return
        os.makedirs(parts, exist_ok=True)
        if any(".tmp" not in name for name in os.listdir(parts)):
            raise JobMismatch(f"{parts}: is not empty and has no {_JOB_FILE}; remove it to start over")
    except OSError as error:
        raise JobError(f"cannot use {parts}: {error.strerror or error}") from None
    _write_atomically(job_file, lambda f: f.write(json.dumps(job, sort_keys=True).encode("utf-8")))


def _finished_parts(parts: str, count: int) -> Dict[int, str]:
    """The parts there whole (as many lines as their names say), by range; damaged ones are removed."""
    finished: Dict[int, str] = {}
    for name in os.listdir(parts):
        index, _, lines = name.removeprefix("part-").partition("-")
        if not name.startswith("part-") or ".tmp" in name or not index.isdigit() or int(index) >= count:
            continue
        path = os.path.join(parts, name)
        with open(path, "rb") as f:
            found = sum(block.count(b"\n") for block in iter(lambda: f.read(1 << 20), b""))
        if lines == str(found) and int(index) not in finished:
            finished[int(index)] = path
        else:
            os.unlink(path)
    return finished


def _window(client) -> int:
    """Ranges in flight at once: enough to keep every worker thread busy, few enough to bound memory."""
    threads = sum(client.nthreads().values())
    return max(2, 2 * threads)


def wrap_file(input_path: str, output_path: str, client, *, blocksize: int = DEFAULT_BLOCKSIZE,
              memory_kib: int = 19456, iterations: int = 2, parallelism: int = 1,
              on_part: Optional[Callable[[int], None]] = None) -> WrapSummary:
    """Wraps every digest of INPUT on the client's cluster and writes ``ID<TAB>WRAPPED`` lines to
    OUTPUT in input order, resuming from the parts of an earlier run of the same job.

    ``on_part(index)`` is called on the client after each part is on disk. Raises JobError (one
    line naming the file and the reason): MalformedInput for a line the reader refuses,
    InputChanged for an input that is not what the parts or the run read, JobMismatch for a parts
    folder of another job. The parts finished before stay for the next run.
    """
    from distributed import as_completed
    from distributed.scheduler import KilledWorker

    check_paths(input_path, output_path)
    # One wrap here, so that parameters libargon2 refuses fail the job at once, not on every worker.
    wrap("0" * 32, memory_kib=memory_kib, iterations=iterations, parallelism=parallelism)
    parts = output_path + ".parts"

    with _open_input(input_path) as f:
        ranges = _cut(f, input_path, blocksize)
        _prepare_parts(parts, _job_record(ranges, blocksize, memory_kib, iterations, parallelism), input_path)
        finished = _finished_parts(parts, len(ranges))
        missing = [index for index in range(len(ranges)) if index not in finished]

        def changed_during_run(index: int) -> InputChanged:
            return InputChanged(f"{input_path}: changed during the run: {ranges[index].describe(index)} differs; "
                                f"remove {parts} and run again")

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

        to_submit = iter(missing)
        outstanding: Dict[str, Tuple[int, object]] = {}  # each range in flight and its future, by key
        in_flight = as_completed(loop=client.loop)

        def submit_next() -> None:
            index = next(to_submit, None)
            if index is None:
                return
            data = read_range(index)
            future = client.submit(wrap_lines, data, ranges[index].first_line, index == 0, memory_kib, iterations,
                                   parallelism, pure=False, key=f"sealtext-wrap-{index}-{os.urandom(8).hex()}")
            outstanding[future.key] = (index, future)
            in_flight.add(future)

        try:
            for _ in range(_window(client)):
                submit_next()
            for future in in_flight:
                index, _ = outstanding.pop(future.key)
                try:
                    data = future.result()
                except MalformedInput as error:
                    raise MalformedInput(error.line, error.reason, input_path) from None
                except KilledWorker:
                    raise JobError(f"{input_path}: {ranges[index].describe(index)}: every worker that ran it died, "
                                   f"as many times as Dask allows; the finished parts stay in {parts}") from None
                finished[index] = _part_path(parts, index, data.count(b"\n"))
                _write_atomically(finished[index], lambda part: part.write(data))
                future.release()
                if on_part is not None:
                    on_part(index)
                submit_next()
        finally:
            # On a failure, the ranges still in flight are given up; their parts are not written.
            if outstanding:
                in_flight.clear()
                client.cancel([future for _, future in outstanding.values()])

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
            raise JobError(f"{input_path}: was replaced during the run; remove {parts} and run again")

    def join(out: BinaryIO) -> None:
        for index in range(len(ranges)):
            with open(finished[index], "rb") as part:
                shutil.copyfileobj(part, out, 1 << 20)

    _write_atomically(output_path, join)
    shutil.rmtree(parts, ignore_errors=True)
    return WrapSummary(partitions=len(ranges), resumed=len(ranges) - len(missing),
                       lines=sum(int(path.rsplit("-", 1)[1]) for path in finished.values()))
