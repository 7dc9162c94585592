"""python3 -m sealtext.dask INPUT OUTPUT (--scheduler ADDRESS | --local N): see sealtext.dask."""

import argparse
import logging
import os
import signal
import sys

from . import DEFAULT_BLOCKSIZE, DEFAULT_WORKER_TIMEOUT, JobError, check_paths, local_cluster, wrap_file
from .. import SealtextError, wrap


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(
        prog="python3 -m sealtext.dask",
        description="Wrap the stored digests of INPUT (ID<TAB>DIGEST or bare DIGEST lines, as sealtext wrap reads "
                    "them) in Argon2id on a Dask cluster and write ID<TAB>WRAPPED lines to OUTPUT in the same order. "
                    "Only this machine reads INPUT and writes OUTPUT; the workers get the bytes. A run that stops "
                    "keeps its finished parts in OUTPUT.parts; the same command again resumes from them.")
    parser.add_argument("input", metavar="INPUT", help="a regular file")
    parser.add_argument("output", metavar="OUTPUT")
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--scheduler", metavar="ADDRESS", help="the scheduler of a running cluster (tcp://host:8786)")
    where.add_argument("--local", metavar="N", type=int, help="start N worker processes on this machine")
    parser.add_argument("--threads-per-worker", metavar="T", type=int, default=1,
                        help="with --local, threads in each worker process (default 1)")
    parser.add_argument("--blocksize", metavar="BYTES", type=int, default=DEFAULT_BLOCKSIZE,
                        help=f"bytes of INPUT in one task, carried on to a line end (default {DEFAULT_BLOCKSIZE})")
    parser.add_argument("--memory-kib", type=int, default=19456, help="Argon2id memory in KiB (default 19456)")
    parser.add_argument("--iterations", type=int, default=2, help="Argon2id passes (default 2)")
    parser.add_argument("--parallelism", type=int, default=1, help="Argon2id lanes (default 1)")
    parser.add_argument("--worker-timeout", metavar="SECONDS", type=float, default=DEFAULT_WORKER_TIMEOUT,
                        help="fail when the cluster has had no worker for this long, at the start or during the "
                             f"run; with --local, the time a worker process has to start (default "
                             f"{DEFAULT_WORKER_TIMEOUT:g})")
    args = parser.parse_args(argv)
    if args.local is not None and args.local < 1:
        parser.error("--local needs at least one worker")
    if args.threads_per_worker < 1 or args.blocksize < 1:
        parser.error("--threads-per-worker and --blocksize must be positive")
    if not 0 < args.worker_timeout < 86400:
        parser.error("--worker-timeout must be more than 0 and less than a day")
    for name in ("memory_kib", "iterations", "parallelism"):
        if not 0 < getattr(args, name) < 2**32:
            parser.error(f"--{name.replace('_', '-')} must be a positive 32-bit number")

    cluster = None
    try:
        # What can be checked here fails before a cluster starts.
        check_paths(args.input, args.output)
        wrap("0" * 32, memory_kib=args.memory_kib, iterations=args.iterations, parallelism=args.parallelism)
        from distributed import Client
        from distributed.utils import silence_logging

        # Dask's own log lines (a worker lost, keys rescheduled) would come between ours: what
        # stops the job is reported here, in one line.
        silence_logging(logging.CRITICAL)
        # A future of a lost worker's connection that nobody awaited is reported by asyncio when it
        # is collected, after our line.
        logging.getLogger("asyncio").setLevel(logging.CRITICAL)
        if args.local is not None:
            # Returned before its workers start: the job waits for them with its own bound.
            cluster = local_cluster(args.local, args.threads_per_worker, silence_logs=logging.CRITICAL,
                                    start_timeout=args.worker_timeout, wait=False)
            client = Client(cluster)
        else:
            client = Client(args.scheduler)
        try:
            summary = wrap_file(args.input, args.output, client, blocksize=args.blocksize,
                                memory_kib=args.memory_kib, iterations=args.iterations,
                                parallelism=args.parallelism, worker_timeout=args.worker_timeout)
        finally:
            client.close()
    except (JobError, SealtextError) as error:
        return fail(str(error))
    except OSError as error:
        return fail(f"{error.filename}: {error.strerror}" if error.filename else str(error))
    except KeyboardInterrupt:
        # A second Ctrl-C would cut the cluster's shutdown short with a traceback.
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        kept = f"; the finished parts stay in {args.output}.parts" if os.path.isdir(args.output + ".parts") else ""
        return fail(f"interrupted{kept}", 130)
    except Exception as error:  # noqa: BLE001 - whatever Dask raises is one line too
        return fail(f"{args.input}: {type(error).__name__}: {error}")
    finally:
        if cluster is not None:
            close(cluster, args.worker_timeout)
    resumed = f", {summary.resumed} of them finished by an earlier run" if summary.resumed else ""
    print(f"sealtext.dask: {summary.lines} lines wrapped in {summary.partitions} parts{resumed}: {args.output}",
          file=sys.stderr)
    return 0


def close(cluster, timeout: float) -> None:
    """Closes the local cluster within about ``timeout`` seconds, whatever state its workers are in.
    What Dask would report about workers that never started (at once or when the interpreter exits)
    would come after our line."""
    try:
        cluster.close(timeout=timeout)
    except Exception:  # noqa: BLE001 - a worker lost while it started; the cluster is gone all the same
        pass
    sys.unraisablehook = lambda unraisable: None


def fail(message: str, status: int = 1) -> int:
    print(f"sealtext.dask: {message}", file=sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
