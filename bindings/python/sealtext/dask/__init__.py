"""Wrap a large file of stored digests on a Dask cluster.

The input has one ``ID<TAB>DIGEST`` a line (the digest after the last tab; an empty line is passed
over). It is cut into byte ranges of ``blocksize`` bytes; a range takes the lines that start in it.
Each range is wrapped on a worker (``sealtext.wrap``: Argon2id, random salt) and sent back, and its
``ID<TAB>WRAPPED`` lines are written to a part file of their own, atomically, in the folder
``OUTPUT.parts``. When every part is there they are joined, in input order, into OUTPUT, and the
folder is removed.

A run that stops (a worker or the client lost, Ctrl-C) keeps every part it finished: run the same
command again and it wraps only the missing ranges. The folder records the input's size and time
and the parameters, and refuses to mix parts of another job.

The workers read INPUT by its path: it must be at the same path on every worker (one machine, or a
shared file system). Only the client writes.

    python3 -m sealtext.dask stored.tsv wrapped.tsv --local 4
    python3 -m sealtext.dask stored.tsv wrapped.tsv --scheduler tcp://10.0.0.5:8786
"""

from __future__ import annotations

import json
import os
import shutil
from dataclasses import dataclass
from typing import Callable, Dict, Iterator, List, Optional, Tuple

from .. import SealtextError, wrap

__all__ = ["DEFAULT_BLOCKSIZE", "JobMismatch", "MalformedInput", "WrapSummary", "byte_ranges", "local_cluster",
           "wrap_file", "wrap_range"]

# About 1,400 lines of a 16-byte ID: a minute of one core at the default Argon2id parameters.
DEFAULT_BLOCKSIZE = 64 * 1024
# The longest line taken: far above any ID with a digest, far below what a worker cannot hold.
MAX_LINE = 64 * 1024

_JOB_FILE = "job.json"
_JOB_FORMAT = 1


class MalformedInput(ValueError):
    """A line that is not ``ID<TAB>DIGEST``; ``offset`` is where it starts in the file, ``line`` its
    number (from 1) once the client has counted it."""

    def __init__(self, offset: int, reason: str, line: Optional[int] = None) -> None:
        super().__init__(offset, reason, line)
        self.offset = offset
        self.reason = reason
        self.line = line

    def __str__(self) -> str:
        where = f"line {self.line}" if self.line is not None else f"the line at byte {self.offset}"
        return f"{where}: {self.reason}"


class JobMismatch(RuntimeError):
    """The parts folder belongs to another input or other parameters."""


@dataclass(frozen=True)
class WrapSummary:
    partitions: int  # byte ranges the input was cut into
    resumed: int  # of them, parts a previous run had finished
    lines: int  # ID<TAB>WRAPPED lines in the output


def local_cluster(workers: int, threads_per_worker: int = 1):
    """A distributed.LocalCluster of worker processes on this machine that listens on 127.0.0.1 only:
    the scheduler, the workers and their nannies, and their HTTP servers (which Dask would otherwise
    open on every address, the scheduler's on port 8787)."""
    from distributed import LocalCluster

    return LocalCluster(n_workers=workers, threads_per_worker=threads_per_worker, processes=True, host="127.0.0.1",
                        dashboard_address="127.0.0.1:0", worker_dashboard_address="127.0.0.1:0", silence_logs=40)


def byte_ranges(size: int, blocksize: int) -> List[Tuple[int, int]]:
    """The ranges [start, end) a file of ``size`` bytes is cut into (none for an empty file)."""
    if blocksize <= 0:
        raise ValueError("blocksize must be positive")
    return [(start, min(start + blocksize, size)) for start in range(0, size, blocksize)]


def _read_line(f, offset: int) -> bytes:
    line = f.readline(MAX_LINE + 1)
    if len(line) > MAX_LINE:
        raise MalformedInput(offset, f"longer than {MAX_LINE} bytes")
    return line


def _lines(f, start: int, end: int) -> Iterator[Tuple[int, bytes]]:
    """(offset, line without its end) for every line whose first byte lies in [start, end)."""
    if start > 0:
        f.seek(start - 1)
        if f.read(1) != b"\n":
            # The line under way belongs to the range before; its rest is read in pieces.
            while True:
                piece = f.readline(MAX_LINE)
                if not piece or piece.endswith(b"\n"):
                    break
    else:
        f.seek(0)
    offset = f.tell()
    while offset < end:
        line = _read_line(f, offset)
        if not line:
            break
        yield offset, line.rstrip(b"\n").removesuffix(b"\r")
        offset += len(line)


def wrap_range(path: str, start: int, end: int, memory_kib: int, iterations: int, parallelism: int) -> bytes:
    """The ``ID<TAB>WRAPPED`` lines of the input lines that start in [start, end); runs on a worker."""
    out = []
    with open(path, "rb") as f:
        for offset, line in _lines(f, start, end):
            if not line:
                continue
            ident, tab, digest = line.rpartition(b"\t")
            if not tab:
                raise MalformedInput(offset, "no tab between ID and digest")
            try:
                wrapped = wrap(digest.decode("ascii"), memory_kib=memory_kib, iterations=iterations,
                               parallelism=parallelism)
            except (UnicodeDecodeError, SealtextError):
                raise MalformedInput(offset, "not a digest of 32 hexadecimal digits after the tab") from None
            out.append(ident + b"\t" + wrapped.encode("ascii") + b"\n")
    return b"".join(out)


def _count_lines(path: str, start: int, end: int) -> int:
    with open(path, "rb") as f:
        return sum(1 for _, line in _lines(f, start, end) if line)


def _line_number(path: str, offset: int) -> int:
    count = 0
    with open(path, "rb") as f:
        remaining = offset
        while remaining > 0:
            block = f.read(min(remaining, 1 << 20))
            if not block:
                break
            count += block.count(b"\n")
            remaining -= len(block)
    return count + 1


def _fsync_folder(folder: str) -> None:
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


def _write_atomically(path: str, write: Callable[[object], None]) -> None:
    """Writes the file through a temporary one beside it, flushed to disk and renamed over it, so
    that the path holds either nothing or the whole file."""
    temporary = f"{path}.tmp{os.getpid()}"
    try:
        with open(temporary, "wb") as f:
            write(f)
            f.flush()
            os.fsync(f.fileno())
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except FileNotFoundError:
            pass
        raise
    _fsync_folder(os.path.dirname(os.path.abspath(path)))


def _part_path(parts: str, index: int) -> str:
    return os.path.join(parts, f"part-{index:08d}")


def _prepare_parts(parts: str, job: Dict[str, object]) -> None:
    """Makes the parts folder for the job, or checks that the one there is the same job's."""
    job_file = os.path.join(parts, _JOB_FILE)
    if os.path.isdir(parts) and os.path.exists(job_file):
        with open(job_file, encoding="utf-8") as f:
            try:
                found = json.load(f)
            except ValueError:
                found = None
        if found != job:
            raise JobMismatch(f"{parts} holds parts of another input or of other parameters; remove it to start over")
        for name in os.listdir(parts):
            if ".tmp" in name:  # left by a run cut short while writing
                os.unlink(os.path.join(parts, name))
        return
    os.makedirs(parts, exist_ok=True)
    if any(".tmp" not in name for name in os.listdir(parts)):
        raise JobMismatch(f"{parts} is not empty and has no {_JOB_FILE}; remove it to start over")
    _write_atomically(job_file, lambda f: f.write(json.dumps(job, sort_keys=True).encode("utf-8")))


def _finished(path: str, part: str, start: int, end: int) -> bool:
    """Whether the part is there and has one line for each input line of its range."""
    try:
        with open(part, "rb") as f:
            lines = sum(block.count(b"\n") for block in iter(lambda: f.read(1 << 20), b""))
    except FileNotFoundError:
        return False
    return lines == _count_lines(path, start, end)


def _window(client) -> int:
    """Ranges in flight at once: enough to keep every worker thread busy, few enough to bound memory."""
    threads = sum(client.nthreads().values())
    return max(2, 2 * threads)


def wrap_file(input_path: str, output_path: str, client, *, blocksize: int = DEFAULT_BLOCKSIZE,
              memory_kib: int = 19456, iterations: int = 2, parallelism: int = 1,
              on_part: Optional[Callable[[int], None]] = None) -> WrapSummary:
    """Wraps every digest of INPUT on the client's cluster and writes ``ID<TAB>WRAPPED`` lines to
    OUTPUT in input order, resuming from the parts of an earlier run of the same job.

    ``on_part(index)`` is called on the client after each part is on disk. Raises MalformedInput
    (with the line number) for a line that is not ``ID<TAB>DIGEST``, JobMismatch for a parts folder
    of another job, and whatever a task raised; the parts finished before stay for the next run.
    """
    from distributed import as_completed

    input_path = os.path.abspath(input_path)
    output_path = os.path.abspath(output_path)
    stat = os.stat(input_path)
    # One wrap here, so that parameters libargon2 refuses fail the job at once, not on every worker.
    wrap("0" * 32, memory_kib=memory_kib, iterations=iterations, parallelism=parallelism)
    job = {"format": _JOB_FORMAT, "input": input_path, "size": stat.st_size, "mtime_ns": stat.st_mtime_ns,
           "blocksize": blocksize, "memory_kib": memory_kib, "iterations": iterations, "parallelism": parallelism}
    ranges = byte_ranges(stat.st_size, blocksize)
    parts = output_path + ".parts"
    _prepare_parts(parts, job)

    missing = [i for i, (start, end) in enumerate(ranges)
               if not _finished(input_path, _part_path(parts, i), start, end)]
    resumed = len(ranges) - len(missing)

    to_submit = iter(missing)
    outstanding: Dict[str, Tuple[int, object]] = {}  # each range in flight and its future, by key
    in_flight = as_completed(loop=client.loop)

    def submit_next() -> None:
        index = next(to_submit, None)
        if index is None:
            return
        start, end = ranges[index]
        future = client.submit(wrap_range, input_path, start, end, memory_kib, iterations, parallelism,
                               pure=False, key=f"sealtext-wrap-{index}-{os.urandom(8).hex()}")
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
                raise MalformedInput(error.offset, error.reason, _line_number(input_path, error.offset)) from None
            _write_atomically(_part_path(parts, index), lambda f: f.write(data))
            future.release()
            if on_part is not None:
                on_part(index)
            submit_next()
    finally:
        # On a failure, the ranges still in flight are given up; their parts are not written.
        if outstanding:
            in_flight.clear()
            client.cancel([future for _, future in outstanding.values()])

    def join(f) -> None:
        for index in range(len(ranges)):
            with open(_part_path(parts, index), "rb") as part:
                shutil.copyfileobj(part, f, 1 << 20)

    _write_atomically(output_path, join)
    lines = _count_output_lines(output_path)
    shutil.rmtree(parts)
    return WrapSummary(partitions=len(ranges), resumed=resumed, lines=lines)


def _count_output_lines(path: str) -> int:
    with open(path, "rb") as f:
        return sum(block.count(b"\n") for block in iter(lambda: f.read(1 << 20), b""))
