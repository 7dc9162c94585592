"""sealtext.dask on a LocalCluster of two worker processes on 127.0.0.1."""

import concurrent.futures
import json
import os
import pathlib
import random
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import uuid

import cloudpickle
import dask
import distributed
import pytest

import sealtext
from sealtext.dask import (InputChanged, JobError, JobMismatch, MalformedInput, local_cluster, read_ranges, wrap_file,
                           wrap_lines)

# The workers cannot import this file: what it sends them (plugins, the steps they run) goes by value.
cloudpickle.register_pickle_by_value(sys.modules[__name__])

# Small Argon2id parameters: the tests are about the partitions, not the cost.
SMALL = dict(memory_kib=8, iterations=1, parallelism=1)
SMALL_OPTIONS = ["--memory-kib", "8", "--iterations", "1"]
# Bounds every wait on the cluster, so that a fault fails a test instead of hanging it.
JOB_TIMEOUT = 120
DIGEST = sealtext.digest("abc")


@pytest.fixture(scope="module")
def cluster():
    local = local_cluster(2)
    try:
        yield local
    finally:
        local.close(timeout=30)


@pytest.fixture
def client(cluster):
    with distributed.Client(cluster, timeout=30) as connected:
        connected.wait_for_workers(2, timeout=JOB_TIMEOUT)
        yield connected


def http_hosts(dask_server):
    from distributed.comm.utils import get_tcp_server_addresses

    return sorted({host for host, _ in get_tcp_server_addresses(dask_server.http_server)})


def test_the_local_cluster_listens_on_127_0_0_1_alone(cluster, client):
    assert cluster.scheduler_address.startswith("tcp://127.0.0.1:")
    assert all(address.startswith("tcp://127.0.0.1:") for address in client.scheduler_info()["workers"])
    # The HTTP servers too, which Dask opens on every address unless told otherwise.
    assert http_hosts(cluster.scheduler) == ["127.0.0.1"]
    assert list(client.run(lambda dask_worker: http_hosts(dask_worker)).values()) == [["127.0.0.1"]] * 2


def page_faults_of_wraps(count, memory_kib):
    """The page faults of `count` wraps after a first one, in this process."""
    import resource

    sealtext.wrap(DIGEST, memory_kib=memory_kib, iterations=1)
    before = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
    for _ in range(count):
        sealtext.wrap(DIGEST, memory_kib=memory_kib, iterations=1)
    return resource.getrusage(resource.RUSAGE_SELF).ru_minflt - before


# The fault: Dask's own worker setting (trim freed memory above 64 KiB) made every wrap's block a
# fresh mapping, faulted in page by page: 20 wraps of 1 MiB took about 20 x 256 faults.
@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""),
                    reason="the address sanitizer's allocator maps every large block afresh")
def test_the_local_workers_reuse_the_argon2id_block(client):
    faults = client.run(lambda: page_faults_of_wraps(20, 1024))
    assert len(faults) == 2
    assert all(n < 20 * 256 // 4 for n in faults.values()), faults


def make_input(path, count, seed=1, same_length=False):
    """count ID<TAB>DIGEST lines of IDs of different lengths (or all of one); returns [(id, password)]."""
    rng = random.Random(seed)
    rows = []
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for i in range(count):
            ident = f"user{i:06d}" if same_length else f"user{i}" + "x" * rng.randrange(0, 40)
            password = f"pw-{i}-{rng.randrange(10**6)}"
            f.write(f"{ident}\t{sealtext.digest(password)}\n")
            rows.append((ident, password))
    return rows


def package_environment():
    package_root = os.path.dirname(os.path.dirname(os.path.abspath(sealtext.__file__)))
    return dict(os.environ, PYTHONPATH=os.pathsep.join(filter(None, [package_root, os.environ.get("PYTHONPATH")])))


def run_command(arguments, cwd, **kwargs):
    """python3 -m sealtext.dask with this package, whatever the folder it runs in."""
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("timeout", JOB_TIMEOUT)
    return subprocess.run([sys.executable, "-m", "sealtext.dask", *arguments], cwd=cwd, env=package_environment(),
                          text=True, **kwargs)


def run_job(*args, **kwargs):
    """wrap_file in a thread of its own, waited for at most JOB_TIMEOUT seconds."""
    with concurrent.futures.ThreadPoolExecutor(1) as pool:
        return pool.submit(wrap_file, *args, **kwargs).result(timeout=JOB_TIMEOUT)


def check_output(path, rows):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    assert lines.pop() == ""
    assert len(lines) == len(rows)
    for line, (ident, password) in zip(lines, rows):
        got_ident, _, wrapped = line.partition("\t")
        assert got_ident == ident
        assert wrapped.startswith("$sealtext-argon2id$v=19$m=8,t=1,p=1$")
        assert sealtext.verify_wrapped(password, wrapped)


def one_line(stderr):
    """The one line a failure writes, and nothing else: no traceback, no log of Dask's."""
    assert stderr.endswith("\n") and stderr.count("\n") == 1, stderr
    return stderr


def ranges_of(path, blocksize):
    with open(path, "rb") as f:
        return list(read_ranges(f, blocksize))


def test_ranges_are_whole_lines_that_cover_the_file_once(tmp_path):
    # Lines of every length against block sizes that cut them at every place, a line end among them.
    path = tmp_path / "in.tsv"
    rows = make_input(path, 60)
    text = path.read_bytes()
    for blocksize in (1, 2, 7, 33, 64, 1000, len(text), len(text) + 1):
        ranges = ranges_of(path, blocksize)
        assert b"".join(data for _, data in ranges) == text
        assert all(data.endswith(b"\n") for _, data in ranges)
        assert [r.first_line for r, _ in ranges] == [1 + text[:r.start].count(b"\n") for r, _ in ranges]
        lines = b"".join(wrap_lines(data, r.first_line, r.start == 0, **SMALL) for r, data in ranges)
        assert [line.partition(b"\t")[0].decode() for line in lines.splitlines()] == [r[0] for r in rows], blocksize


def test_lines_with_crlf_blank_lines_and_no_last_line_end():
    data = f"a\t{DIGEST}\r\n\nb\t{DIGEST.lower()}\n\r\nc\t{DIGEST}".encode()
    out = wrap_lines(data, 1, True, **SMALL).decode().splitlines()
    assert [line.split("\t")[0] for line in out] == ["a", "b", "c"]
    assert all(sealtext.verify_wrapped("abc", line.split("\t")[1]) for line in out)


def sealtext_wrap(data):
    """What `sealtext wrap` makes of the lines: the IDs it wrote, and the numbers of the lines it refused."""
    command = os.environ.get("SEALTEXT_COMMAND")
    if not command:
        pytest.skip("SEALTEXT_COMMAND names no sealtext command")
    done = subprocess.run([command, "wrap", "--jobs", "1", "--argon2", "m=8,t=1,p=1"], input=data,
                          capture_output=True, timeout=JOB_TIMEOUT)
    assert done.returncode in (0, 1), done.stderr
    ids = [line.partition(b"\t")[0] for line in done.stdout.splitlines()]
    refused = [int(line.split(b": ")[2].removeprefix(b"line ")) for line in done.stderr.splitlines()]
    return ids, refused


D = DIGEST.encode()

# Lines that were read one way by `sealtext wrap` and another by the Dask job.
READER_CASES = [
    pytest.param(b"alice\t" + D + b"\rbob\t" + D + b"\n", id="bare-cr-joins-two-records"),
    pytest.param(b"\xef\xbb\xbfa\t" + D + b"\n", id="byte-order-mark"),
    pytest.param(b"a\t" + D + b"\n" * 20 + b"\xef\xbb\xbfb\t" + D + b"\n", id="byte-order-mark-after-the-start"),
    pytest.param(b"\t" + D + b"\nb\t" + D + b"\n", id="empty-id"),
    pytest.param(b"a\t" + D + b"\t" + D + b"\n", id="extra-tab"),
    pytest.param(b"team\tuser\t" + D + b"\n", id="tab-in-id"),
    pytest.param(D + b"\nb\t" + D + b"\n\n" + D.lower() + b"\n", id="bare-digests"),
    pytest.param(b"a\t" + D + b"\r\n\r\n\nb\t" + D, id="crlf-blank-lines-no-last-end"),
    pytest.param(b"a" * 5000 + b"\t" + D + b"\nb\t" + D + b"\n", id="over-long"),
    pytest.param(b"b\t" + D + b"\n" + b"a" * 70000 + b"\t" + D + b"\nc\t" + D + b"\n", id="longer-than-a-range"),
    pytest.param(b"a\t " + D + b"\n", id="space-before-digest"),
    pytest.param(b"a\t" + D + b"\r", id="cr-at-the-end"),
    pytest.param(b"\x00\xff\xfe\t" + D + b"\n", id="nul-and-non-utf8-id"),
]


@pytest.mark.parametrize("data", READER_CASES)
def test_the_module_reads_lines_as_the_command_does(data):
    ids, refused = sealtext_wrap(data)
    lines = sealtext.read_stored_digests(data)
    assert [line.id for line in lines if line.fault is None] == ids
    assert [line.line for line in lines if line.fault is not None] == refused
    assert all(line.digest == DIGEST for line in lines if line.fault is None)


@pytest.mark.parametrize("data", READER_CASES)
def test_the_job_reads_lines_as_the_command_does(tmp_path, client, data):
    ids, refused = sealtext_wrap(data)
    (tmp_path / "in.tsv").write_bytes(data)
    output = tmp_path / "out.tsv"
    if refused:
        # A refused line stops the job, naming it; nothing of the input reaches an output.
        with pytest.raises(MalformedInput) as raised:
            run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=16, **SMALL)
        assert raised.value.line in refused
        assert f"line {raised.value.line}: " in str(raised.value) and str(tmp_path / "in.tsv") in str(raised.value)
        assert not output.exists()
        return
    summary = run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=16, **SMALL)
    lines = output.read_bytes().splitlines()
    assert summary.lines == len(lines)
    assert [line.partition(b"\t")[0] for line in lines] == ids
    assert all(sealtext.verify_wrapped("abc", line.partition(b"\t")[2].decode()) for line in lines)


def test_the_reader_checks_its_arguments():
    with pytest.raises(TypeError, match="data must be bytes"):
        sealtext.read_stored_digests(f"a\t{DIGEST}\n")
    with pytest.raises(sealtext.SealtextError, match="first_line"):
        sealtext.read_stored_digests(b"", first_line=0)
    # Numbers go on from first_line; a byte order mark counts only at the start of the file.
    lines = sealtext.read_stored_digests(b"\xef\xbb\xbf" + D + b"\n", first_line=7, file_start=False)
    assert [(line.line, line.fault is not None) for line in lines] == [(7, True)]


def test_the_whole_file_in_order_on_two_workers(tmp_path, client):
    rows = make_input(tmp_path / "in.tsv", 400)
    output = tmp_path / "out.tsv"
    with distributed.get_task_stream(client) as tasks:
        summary = run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=512, **SMALL)
    assert summary.lines == 400 and summary.resumed == 0 and summary.partitions > 20
    check_output(output, rows)
    assert not (tmp_path / "out.tsv.parts").exists()
    # Both workers took part.
    assert len({task["worker"] for task in tasks.data if task["key"].startswith("sealtext-wrap-")}) == 2


def test_an_empty_file_gives_an_empty_output(tmp_path, client):
    (tmp_path / "in.tsv").write_bytes(b"")
    summary = run_job(str(tmp_path / "in.tsv"), str(tmp_path / "out.tsv"), client, **SMALL)
    assert (summary.partitions, summary.lines) == (0, 0)
    assert (tmp_path / "out.tsv").read_bytes() == b""


class RangePlugin(distributed.WorkerPlugin):
    """Puts a step in front of the job's task on every worker, for the range that starts at line
    ``line``. Dask keeps the functions it has unpickled; that cache is emptied, as Dask itself does
    after an upload, so that the next task finds the function put here."""

    name = "sealtext-test-range"

    def __init__(self, line, step):
        self.line = line
        self.step = step

    def setup(self, worker):
        import sealtext.dask as job
        from distributed.worker import cache_loads

        original = job.wrap_lines

        def wrap_lines(data, first_line, *rest):
            if first_line == self.line:
                self.step(worker)
            return original(data, first_line, *rest)

        self.original = original
        job.wrap_lines = wrap_lines
        cache_loads.data.clear()

    def teardown(self, worker):
        import sealtext.dask as job
        from distributed.worker import cache_loads

        job.wrap_lines = self.original
        cache_loads.data.clear()


class Hold:
    """Holds the range on the worker that runs it until that worker is killed: the first worker to
    run it says where it is and waits; a worker that runs it after the kill goes on."""

    def __init__(self):
        self.held = f"sealtext-test-held-{uuid.uuid4().hex}"
        self.killed = f"sealtext-test-killed-{uuid.uuid4().hex}"

    def __call__(self, worker):
        if not distributed.Event(self.killed).is_set():
            distributed.Variable(self.held).set(worker.address)
            distributed.Event(self.killed).wait()


def test_a_worker_killed_mid_run_loses_nothing(tmp_path, client):
    path = tmp_path / "in.tsv"
    rows = make_input(path, 600)
    output = tmp_path / "out.tsv"
    ranges = ranges_of(path, 256)
    hold = Hold()
    client.register_worker_plugin(RangePlugin(ranges[len(ranges) // 2][0].first_line, hold))
    try:
        pids = client.run(os.getpid)
        with concurrent.futures.ThreadPoolExecutor(1) as pool:
            job = pool.submit(wrap_file, str(path), str(output), client, blocksize=256, **SMALL)
            holder = distributed.Variable(hold.held, client=client).get(timeout=JOB_TIMEOUT)
            os.kill(pids[holder], signal.SIGKILL)
            distributed.Event(hold.killed, client=client).set()
            summary = job.result(timeout=JOB_TIMEOUT)
        assert summary.lines == 600 and summary.resumed == 0
        check_output(output, rows)
        # The nanny started a new worker in its place.
        client.wait_for_workers(2, timeout=JOB_TIMEOUT)
        assert pids[holder] not in client.run(os.getpid).values()
    finally:
        client.unregister_worker_plugin(RangePlugin.name)


def die(worker):
    os.kill(os.getpid(), signal.SIGKILL)


def test_a_range_that_kills_every_worker_fails_in_one_line(tmp_path):
    path = tmp_path / "in.tsv"
    make_input(path, 120)
    ranges = ranges_of(path, 1024)
    # One retry after the first death, not Dask's three: the test is about the report. Two workers,
    # so that the retry finds one at once, without waiting for a new worker process.
    with dask.config.set({"distributed.scheduler.allowed-failures": 1}):
        own = local_cluster(2)
    try:
        with distributed.Client(own, timeout=30) as connected:
            connected.register_worker_plugin(RangePlugin(ranges[2][0].first_line, die))
            connected.wait_for_workers(2, timeout=JOB_TIMEOUT)
            done = run_command([str(path), "out.tsv", "--scheduler", own.scheduler_address, "--blocksize", "1024",
                                *SMALL_OPTIONS], tmp_path, timeout=2 * JOB_TIMEOUT)
    finally:
        own.close(timeout=30)
    assert done.returncode == 1
    # Dask counts a worker's death against every range queued on that worker, so the range that runs
    # out of retries first is range 2 or one that was queued beside it when a worker died.
    line = one_line(done.stderr)
    named = re.match(rf"sealtext\.dask: {re.escape(str(path))}: range (\d+) \(bytes (\d+) to \d+, from line \d+\): "
                     r"every worker that ran it died", line)
    assert named, line
    assert int(named[2]) == ranges[int(named[1])][0].start
    assert not (tmp_path / "out.tsv").exists()


class Stop(Exception):
    pass


def stop_after(parts, count):
    def on_part(index):
        if len(list(parts.glob("part-*"))) == count:
            raise Stop

    return on_part


def test_a_rerun_resumes_from_the_finished_parts(tmp_path, client):
    rows = make_input(tmp_path / "in.tsv", 300)
    output = tmp_path / "out.tsv"
    parts = tmp_path / "out.tsv.parts"

    with pytest.raises(Stop):
        run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=300, on_part=stop_after(parts, 5), **SMALL)
    assert not output.exists()
    finished = {p.name: p.read_bytes() for p in parts.glob("part-*")}
    assert len(finished) == 5
    # A part cut short (as a file system without atomic renames could leave one) is made again, and
    # a temporary file of the stopped run is dropped.
    damaged = sorted(finished)[0]
    (parts / damaged).write_bytes(finished.pop(damaged).split(b"\n", 1)[0])
    (parts / "part-00000099.tmp123").write_bytes(b"half")

    summary = run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=300, **SMALL)
    assert summary.resumed == 4
    check_output(output, rows)
    # The finished parts were taken as they were: their random salts are in the output.
    text = output.read_bytes()
    assert all(data in text for data in finished.values())
    assert not parts.exists()


def test_parts_of_another_job_are_refused(tmp_path, client):
    make_input(tmp_path / "in.tsv", 50)
    output = tmp_path / "out.tsv"

    def stop(index):
        raise Stop

    with pytest.raises(Stop):
        run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=300, on_part=stop, **SMALL)
    with pytest.raises(JobMismatch):
        run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=600, **SMALL)
    with pytest.raises(JobMismatch):
        run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=300, memory_kib=16, iterations=1,
                parallelism=1)
    assert not output.exists()


def change_a_byte(path, line_number):
    """The digest on that line, one digit changed: same size, and the time set back as `cp -p` would."""
    before = os.stat(path)
    lines = path.read_bytes().split(b"\n")
    ident, _, digest = lines[line_number - 1].partition(b"\t")
    lines[line_number - 1] = ident + b"\t" + (b"1" if digest[:1] != b"1" else b"2") + digest[1:]
    path.write_bytes(b"\n".join(lines))
    os.utime(path, ns=(before.st_atime_ns, before.st_mtime_ns))
    assert os.stat(path).st_size == before.st_size


def range_holding(path, blocksize, line_number):
    for index, (found, data) in enumerate(ranges_of(path, blocksize)):
        if found.first_line <= line_number < found.first_line + data.count(b"\n"):
            return index, found
    raise AssertionError(line_number)


def test_a_resume_over_a_changed_input_is_refused_naming_the_range(tmp_path, client):
    path = tmp_path / "in.tsv"
    make_input(path, 300)
    output = tmp_path / "out.tsv"
    parts = tmp_path / "out.tsv.parts"
    with pytest.raises(Stop):
        run_job(str(path), str(output), client, blocksize=300, on_part=stop_after(parts, 5), **SMALL)
    index, changed = range_holding(path, 300, 200)
    change_a_byte(path, 200)
    with pytest.raises(InputChanged) as raised:
        run_job(str(path), str(output), client, blocksize=300, **SMALL)
    assert f"{path}: changed since the parts in {parts} were made: range {index} (bytes {changed.start} " in str(raised.value)
    assert not output.exists()
    assert len(list(parts.glob("part-*"))) == 5


def rewrite_line(line_number):
    def change(path):
        change_a_byte(path, line_number)

    return change


def replace_by_rename(path):
    text = path.read_bytes()
    (path.parent / "new.tsv").write_bytes(text)
    os.replace(path.parent / "new.tsv", path)


@pytest.mark.parametrize("change, message", [
    pytest.param(rewrite_line(5), "changed during the run: range 0 ", id="in-a-range-already-read"),
    pytest.param(rewrite_line(590), "changed during the run: range ", id="in-a-range-not-yet-read"),
    pytest.param(replace_by_rename, "was replaced during the run", id="a-new-file-renamed-over-it"),
])
def test_an_input_that_changes_during_the_run_fails_before_the_join(tmp_path, client, change, message):
    path = tmp_path / "in.tsv"
    make_input(path, 600)
    output = tmp_path / "out.tsv"
    changed = []

    def on_part(index):
        if not changed:
            change(path)
            changed.append(index)

    with pytest.raises(JobError, match=message):
        run_job(str(path), str(output), client, blocksize=256, on_part=on_part, **SMALL)
    assert changed
    assert not output.exists()


def test_a_malformed_line_is_named_by_its_number(tmp_path, client):
    path = tmp_path / "in.tsv"
    make_input(path, 100)
    lines = path.read_text().split("\n")
    lines[76] = "user76\tnot-a-digest"
    path.write_text("\n".join(lines))
    with pytest.raises(MalformedInput, match="line 77") as raised:
        run_job(str(path), str(tmp_path / "out.tsv"), client, blocksize=256, **SMALL)
    assert raised.value.line == 77
    assert not (tmp_path / "out.tsv").exists()


def test_the_command_on_a_local_cluster(tmp_path):
    rows = make_input(tmp_path / "in.tsv", 120)
    output = tmp_path / "out.tsv"
    done = run_command([str(tmp_path / "in.tsv"), str(output), "--local", "2", "--blocksize", "1024", *SMALL_OPTIONS],
                       tmp_path)
    assert done.returncode == 0, done.stderr
    assert "120 lines wrapped" in done.stderr
    check_output(output, rows)


def test_the_command_stops_at_a_refused_line(tmp_path):
    (tmp_path / "in.tsv").write_bytes(b"alice\t" + D + b"\rbob\t" + D + b"\ncarol\t" + D + b"\n")
    done = run_command(["in.tsv", "out.tsv", "--local", "1", *SMALL_OPTIONS], tmp_path)
    assert done.returncode == 1
    assert one_line(done.stderr) == ("sealtext.dask: in.tsv: line 1: not ID<TAB>DIGEST nor a bare DIGEST "
                                     "(32 hexadecimal digits)\n")
    assert not (tmp_path / "out.tsv").exists()


@pytest.mark.parametrize("arguments, status, message", [
    pytest.param(["in.tsv", "out.tsv"], 2, "one of the arguments --scheduler --local is required", id="no-cluster"),
    pytest.param(["in.tsv", "out.tsv", "--local", "0"], 2, "at least one worker", id="no-workers"),
    pytest.param(["missing.tsv", "out.tsv", "--local", "1"], 1, "No such file", id="no-input"),
    pytest.param(["in.tsv", "out.tsv", "--local", "1", "--memory-kib", "1"], 1, "sealtext.dask:", id="bad-memory"),
])
def test_the_command_refuses_bad_use(tmp_path, arguments, status, message):
    (tmp_path / "in.tsv").write_text("a\t" + "0" * 32 + "\n")
    done = run_command(arguments, tmp_path)
    assert done.returncode == status
    assert message in done.stderr
    assert not (tmp_path / "out.tsv").exists()


# An address where no scheduler listens: a path refused before any work never gets to it.
NO_SCHEDULER = "tcp://127.0.0.1:9"


@pytest.mark.parametrize("make, input_name, output_name, message", [
    pytest.param(lambda d: os.mkfifo(d / "in.fifo"), "in.fifo", "out.tsv", "in.fifo: is a FIFO or pipe, not a regular file", id="fifo"),
    pytest.param(None, "/dev/stdin", "out.tsv", "/dev/stdin: is a FIFO or pipe, not a regular file", id="pipe-as-dev-stdin"),
    pytest.param(None, "/dev/null", "out.tsv", "/dev/null: is a character device, not a regular file", id="device"),
    pytest.param(lambda d: (d / "in.d").mkdir(), "in.d", "out.tsv", "in.d: is a folder, not a regular file", id="folder-as-input"),
    pytest.param(lambda d: (d / "out.d").mkdir(), "in.tsv", "out.d", "out.d: is a folder; name the file to write", id="folder-as-output"),
    pytest.param(None, "in.tsv", "no/out.tsv", "cannot write no/out.tsv: ", id="output-in-no-folder"),
    pytest.param(None, "in.tsv", "in.tsv", "in.tsv: is the input", id="output-is-the-input"),
])
def test_paths_are_checked_before_any_work(tmp_path, make, input_name, output_name, message):
    (tmp_path / "in.tsv").write_text(f"a\t{DIGEST}\n")
    if make is not None:
        make(tmp_path)
    before = sorted(os.listdir(tmp_path))
    done = run_command([input_name, output_name, "--scheduler", NO_SCHEDULER, *SMALL_OPTIONS], tmp_path,
                       input="a\t" + DIGEST + "\n", capture_output=True)
    assert done.returncode == 1
    assert one_line(done.stderr).startswith(f"sealtext.dask: {message}")
    # Nothing left behind: no output, no parts folder.
    assert sorted(os.listdir(tmp_path)) == before
    assert (tmp_path / "in.tsv").read_text() == f"a\t{DIGEST}\n"


def limit_file_size():
    resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))


def test_a_file_size_limit_names_the_file_that_could_not_be_written(tmp_path):
    rows = make_input(tmp_path / "in.tsv", 120)
    done = run_command(["in.tsv", "out.tsv", "--local", "1", "--blocksize", "1024", *SMALL_OPTIONS], tmp_path,
                       preexec_fn=limit_file_size)
    assert done.returncode == 1
    assert one_line(done.stderr) == f"sealtext.dask: cannot write out.tsv: File too large\n"
    assert not (tmp_path / "out.tsv").exists()
    # The parts stay, and a run without the limit finishes from them.
    assert list((tmp_path / "out.tsv.parts").glob("part-*"))
    done = run_command(["in.tsv", "out.tsv", "--local", "1", "--blocksize", "1024", *SMALL_OPTIONS], tmp_path)
    assert done.returncode == 0, done.stderr
    check_output(tmp_path / "out.tsv", rows)


def mount_namespaces_work():
    return shutil.which("unshare") is not None and subprocess.run(
        ["unshare", "-m", "mount", "-t", "tmpfs", "tmpfs", "/mnt"], capture_output=True).returncode == 0


needs_mount_namespace = pytest.mark.skipif(not mount_namespaces_work(),
                                           reason="needs unshare -m and tmpfs mounts (root)")


@needs_mount_namespace
def test_a_full_disk_names_the_file_that_could_not_be_written(tmp_path):
    make_input(tmp_path / "in.tsv", 120)
    (tmp_path / "small").mkdir()
    # The output folder is a tmpfs of 16 KiB in a mount namespace of the command's own.
    done = subprocess.run(["unshare", "-m", "sh", "-c", 'mount -t tmpfs -o size=16k tmpfs small && exec "$@"', "sh",
                           sys.executable, "-m", "sealtext.dask", "in.tsv", "small/out.tsv", "--local", "1",
                           "--blocksize", "256", *SMALL_OPTIONS],
                          cwd=tmp_path, env=package_environment(), capture_output=True, text=True, timeout=JOB_TIMEOUT)
    assert done.returncode == 1
    assert one_line(done.stderr).startswith("sealtext.dask: cannot write small/out.tsv")
    assert done.stderr.endswith(": No space left on device\n")


@needs_mount_namespace
def test_workers_that_share_no_disk_with_the_client(tmp_path):
    # Each worker runs in a mount namespace of its own where the client's folder is an empty tmpfs,
    # from a working folder of its own.
    client_folder, worker_folder = tmp_path / "client", tmp_path / "worker"
    client_folder.mkdir()
    worker_folder.mkdir()
    rows = make_input(client_folder / "in.tsv", 200)
    scheduler = distributed.LocalCluster(n_workers=0, host="127.0.0.1", dashboard_address="127.0.0.1:0",
                                         silence_logs=40)
    workers = [subprocess.Popen(["unshare", "-m", "sh", "-c", 'mount -t tmpfs tmpfs "$0" && exec "$@"',
                                 str(client_folder), sys.executable, "-m", "distributed.cli.dask_worker",
                                 scheduler.scheduler_address, "--nthreads", "1", "--host", "127.0.0.1",
                                 "--no-dashboard", "--no-nanny"],
                                cwd=worker_folder, env=package_environment(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL) for _ in range(2)]
    try:
        with distributed.Client(scheduler, timeout=30) as connected:
            connected.wait_for_workers(2, timeout=JOB_TIMEOUT)
            views = connected.run(lambda: (os.getcwd(), os.listdir(client_folder)))
            assert list(views.values()) == [(str(worker_folder), [])] * 2
            summary = run_job(str(client_folder / "in.tsv"), str(client_folder / "out.tsv"), connected, blocksize=512,
                              **SMALL)
        assert summary.lines == 200
        check_output(client_folder / "out.tsv", rows)
    finally:
        for worker in workers:
            worker.terminate()
        for worker in workers:
            worker.wait(timeout=30)
        scheduler.close(timeout=30)


# Outputs and parts folders that are not the job's own.

def make_device(folder, name):
    if os.geteuid() != 0:
        pytest.skip("making a device node needs root")
    os.mknod(folder / name, stat.S_IFCHR | 0o600, os.makedev(1, 3))


@pytest.mark.parametrize("make, output_name, kind", [
    pytest.param(lambda d: os.mkfifo(d / "out.fifo"), "out.fifo", "a FIFO or pipe", id="fifo"),
    pytest.param(lambda d: make_device(d, "out.dev"), "out.dev", "a character device", id="device"),
    pytest.param(lambda d: os.symlink("victim.tsv", d / "out.tsv"), "out.tsv", "a symbolic link", id="link-to-a-file"),
    pytest.param(lambda d: os.symlink("nowhere.tsv", d / "out.tsv"), "out.tsv", "a symbolic link", id="dangling-link"),
    pytest.param(lambda d: os.symlink("in.tsv", d / "out.tsv"), "out.tsv", "a symbolic link", id="link-to-the-input"),
])
def test_an_output_that_is_not_a_regular_file_is_refused(tmp_path, make, output_name, kind):
    (tmp_path / "in.tsv").write_text(f"a\t{DIGEST}\n")
    (tmp_path / "victim.tsv").write_text("kept\n")
    make(tmp_path)
    before = {name: os.lstat(tmp_path / name) for name in os.listdir(tmp_path)}
    done = run_command(["in.tsv", output_name, "--scheduler", NO_SCHEDULER, *SMALL_OPTIONS], tmp_path)
    assert done.returncode == 1
    assert one_line(done.stderr) == (f"sealtext.dask: {output_name}: is {kind}, not a regular file; the job writes "
                                     "only a regular file of its own\n")
    after = {name: os.lstat(tmp_path / name) for name in os.listdir(tmp_path)}
    assert {name: (s.st_ino, s.st_mode) for name, s in after.items()} == \
        {name: (s.st_ino, s.st_mode) for name, s in before.items()}
    assert (tmp_path / "victim.tsv").read_text() == "kept\n"


def plant_fifo(path):
    os.mkfifo(path)


def plant_link(path):
    os.symlink(path.parent / "victim.tsv", path)


@pytest.mark.parametrize("plant", [plant_fifo, plant_link])
def test_an_output_replaced_by_something_else_during_the_run_is_left_alone(tmp_path, client, plant):
    make_input(tmp_path / "in.tsv", 100)
    (tmp_path / "victim.tsv").write_text("kept\n")
    output = tmp_path / "out.tsv"
    planted = []

    def on_part(index):
        if not planted:
            plant(output)
            planted.append(os.lstat(output))

    with pytest.raises(JobError, match=r"out\.tsv: is a (FIFO or pipe|symbolic link), not a regular file"):
        run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=512, on_part=on_part, **SMALL)
    assert os.lstat(output).st_ino == planted[0].st_ino
    assert (tmp_path / "victim.tsv").read_text() == "kept\n"
    assert [name for name in os.listdir(tmp_path) if ".tmp" in name] == []


def test_the_parts_folder_and_its_files_are_the_users_alone(tmp_path, client):
    make_input(tmp_path / "in.tsv", 100)
    parts = tmp_path / "out.tsv.parts"

    def look(index):
        raise Stop

    mask = os.umask(0)
    try:
        with pytest.raises(Stop):
            run_job(str(tmp_path / "in.tsv"), str(tmp_path / "out.tsv"), client, blocksize=512, on_part=look, **SMALL)
    finally:
        os.umask(mask)
    assert stat.S_IMODE(os.stat(parts).st_mode) == 0o700
    assert {stat.S_IMODE(os.stat(p).st_mode) for p in parts.iterdir()} == {0o600}
    # A folder of the same name that another run (or anyone) opened up is not taken as the job's.
    os.chmod(parts, 0o755)
    with pytest.raises(JobMismatch, match=r"out\.tsv\.parts: has mode 0755, not the 0700 the job makes it with"):
        run_job(str(tmp_path / "in.tsv"), str(tmp_path / "out.tsv"), client, blocksize=512, **SMALL)
    assert not (tmp_path / "out.tsv").exists()


@pytest.fixture
def other_user():
    """A second local user, made for the test and removed after it: (uid, gid)."""
    if os.geteuid() != 0 or shutil.which("useradd") is None:
        pytest.skip("acting as a second local user needs root and useradd")
    import pwd

    name = f"stx{uuid.uuid4().hex[:10]}"
    subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", name], check=True,
                   capture_output=True, timeout=60)
    try:
        entry = pwd.getpwnam(name)
        yield entry.pw_uid, entry.pw_gid
    finally:
        subprocess.run(["userdel", name], capture_output=True, timeout=60)


@pytest.fixture
def shared_folder():
    """A folder like /tmp: everyone may create files in it, and remove only their own."""
    folder = tempfile.mkdtemp(prefix="sealtext-shared-", dir="/tmp")
    os.chmod(folder, 0o1777)
    try:
        yield pathlib.Path(folder)
    finally:
        shutil.rmtree(folder)


def as_user(user, folder, script, *arguments):
    """Python lines run as the user in the folder, with ``arguments`` in sys.argv[1:]."""
    uid, gid = user
    subprocess.run([sys.executable, "-c", "import os, sys\n" + script, *arguments], cwd=folder, user=uid, group=gid,
                   extra_groups=[], check=True, timeout=60)


# What another local user can put in a shared folder before a job of root's writes there. The job
# runs in this process, so its process ID is known to them, as it is to anyone through /proc.
PLANTED = [
    pytest.param("os.mkdir('out.tsv.parts'); os.chmod('out.tsv.parts', 0o777)\n"
                 "os.symlink(sys.argv[1], 'out.tsv.parts/job.json.tmp' + sys.argv[2])",
                 "out.tsv.parts: belongs to another user", id="their-parts-folder-with-a-link-as-temporary-file"),
    pytest.param("os.mkdir('out.tsv.parts', 0o700)", "out.tsv.parts: belongs to another user",
                 id="their-private-parts-folder"),
    pytest.param("os.symlink(sys.argv[1], 'out.tsv')", "out.tsv: is a symbolic link, not a regular file",
                 id="a-link-as-output"),
    pytest.param("os.symlink(sys.argv[1], 'out.tsv.tmp' + sys.argv[2])", None, id="a-link-as-temporary-output"),
]


@pytest.mark.parametrize("plant, refusal", PLANTED)
def test_files_another_user_plants_in_a_shared_folder(tmp_path, client, other_user, shared_folder, plant, refusal):
    rows = make_input(tmp_path / "in.tsv", 60)
    victim = tmp_path / "root-only"
    victim.write_text("kept\n")
    victim.chmod(0o600)
    as_user(other_user, shared_folder, plant, str(victim), str(os.getpid()))
    output = shared_folder / "out.tsv"
    if refusal is None:
        run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=512, **SMALL)
        assert stat.S_ISREG(os.lstat(output).st_mode)
        check_output(output, rows)
    else:
        with pytest.raises(JobError, match=re.escape(f"{shared_folder}/{refusal}")):
            run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=512, **SMALL)
    assert victim.read_text() == "kept\n"
    # Nothing of root's is left behind in their folder or in the shared one.
    assert [p for p in shared_folder.rglob("*") if p.lstat().st_uid == 0 and p != output] == []


# Parts that a resumed run must not join.

def raw_digests(data):
    return b"".join(line.partition(b"\t")[0] + b"\t" + D + b"\n" for line in data.splitlines())


def copy_of_the_next_part(path):
    parts = sorted(path.parent.glob("part-*"))
    path.write_bytes(parts[(parts.index(path) + 1) % len(parts)].read_bytes())


def link_to_a_copy(path):
    copy = path.parent.parent / "copy"
    copy.write_bytes(path.read_bytes())
    path.unlink()
    path.symlink_to(copy)


def other_parameters(path):
    path.write_bytes(path.read_bytes().replace(b"$m=8,t=1,p=1$", b"$m=9,t=1,p=1$"))


def one_line_dropped(path):
    path.write_bytes(path.read_bytes().split(b"\n", 1)[1])


DAMAGED_PARTS = [
    pytest.param(lambda path: path.write_bytes(raw_digests(path.read_bytes())), id="raw-digests-as-values"),
    pytest.param(copy_of_the_next_part, id="another-part-copied-over-it"),
    pytest.param(link_to_a_copy, id="a-link-to-a-copy"),
    pytest.param(other_parameters, id="values-of-other-parameters"),
    pytest.param(one_line_dropped, id="a-line-missing"),
]


@pytest.mark.parametrize("damage", DAMAGED_PARTS)
def test_a_damaged_part_is_made_again_on_resume(tmp_path, client, damage):
    # Lines of one length: every part has as many lines as the next.
    rows = make_input(tmp_path / "in.tsv", 150, same_length=True)
    output = tmp_path / "out.tsv"
    parts = tmp_path / "out.tsv.parts"
    with pytest.raises(Stop):
        run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=512, on_part=stop_after(parts, 3), **SMALL)
    damage(sorted(parts.glob("part-*"))[1])
    summary = run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=512, **SMALL)
    assert summary.resumed == 2
    check_output(output, rows)


@pytest.mark.parametrize("damage", DAMAGED_PARTS[:2])
def test_a_part_damaged_before_the_join_fails_the_run_naming_it(tmp_path, client, damage):
    rows = make_input(tmp_path / "in.tsv", 150, same_length=True)
    output = tmp_path / "out.tsv"
    parts = tmp_path / "out.tsv.parts"
    damaged = []

    def on_part(index):
        if len(list(parts.glob("part-*"))) == 2 and not damaged:
            damaged.append(sorted(parts.glob("part-*"))[0])
            damage(damaged[0])

    with pytest.raises(JobError) as raised:
        run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=512, on_part=on_part, **SMALL)
    assert re.fullmatch(rf"{re.escape(str(damaged[0]))}: does not hold range \d+ \(.*\) wrapped with the job's "
                        r"parameters \(.*\); removed: run again to make it anew", str(raised.value)), raised.value
    assert not output.exists() and not damaged[0].exists()
    summary = run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=512, **SMALL)
    assert summary.resumed == summary.partitions - 1
    check_output(output, rows)


def test_the_check_of_wrapped_values_takes_what_wrap_writes_and_nothing_the_reader_refuses():
    from sealtext.dask import _wrapped_pattern

    pattern = _wrapped_pattern(8, 1, 1)
    values = [sealtext.wrap(DIGEST, memory_kib=8, iterations=1) for _ in range(64)]
    assert all(pattern.fullmatch(value.encode()) for value in values)
    value = values[0]
    salt, hash_ = value.split("$")[-2:]
    refused = [
        DIGEST,
        value.replace("m=8,", "m=08,"),
        value.replace("v=19", "v=16"),
        value[:-len(hash_) - len(salt) - 1] + salt[:-1] + "B$" + hash_,  # bits past the salt's end
        value[:-1] + "B",  # bits past the hash's end
        value + "=",
        value[:-1],
    ]
    for text in refused:
        assert pattern.fullmatch(text.encode()) is None, text
        with pytest.raises(sealtext.SealtextError):
            sealtext.verify_wrapped("abc", text)
    # A value of other parameters is a good value, but not this job's.
    assert pattern.fullmatch(sealtext.wrap(DIGEST, memory_kib=16, iterations=1).encode()) is None


# A cluster that loses its workers, and Ctrl-C.

def worker_preload(folder, source, **variables):
    """The command's environment with a preload that each worker runs as it starts. Dask logs the
    loading of a preload before the worker's own log settings apply: those lines are held back."""
    path = folder / "preload.py"
    path.write_text(source)
    return dict(package_environment(), DASK_DISTRIBUTED__WORKER__PRELOAD=json.dumps([str(path)]),
                DASK_LOGGING__DISTRIBUTED="critical", **variables)


DIE_AT_START = "import os, signal\nos.kill(os.getpid(), signal.SIGKILL)\n"

# Holds every range from line SEALTEXT_TEST_HOLD_FROM on until the worker is killed. Dask may load
# a preload twice: the second time finds the first's function in place.
HOLD = """
import os, time
import sealtext.dask as job
if not hasattr(job.wrap_lines, "original"):
    def wrap_lines(data, first_line, *rest):
        if first_line >= int(os.environ["SEALTEXT_TEST_HOLD_FROM"]):
            time.sleep(3600)
        return wrap_lines.original(data, first_line, *rest)
    wrap_lines.original = job.wrap_lines
    wrap_lines.__module__ = job.wrap_lines.__module__
    job.wrap_lines = wrap_lines
"""


def worker_processes(pid):
    """The worker processes the command's nannies started."""
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                parent = int(f.read().rsplit(b")", 1)[1].split()[1])
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read()
        except OSError:
            continue
        if parent == pid and b"spawn_main" in command:
            found.append(int(entry))
    return found


def kill_workers_every(pid, seconds, stop):
    while not stop.wait(seconds):
        for worker in worker_processes(pid):
            try:
                os.kill(worker, signal.SIGKILL)
            except ProcessLookupError:
                pass


def start_command(arguments, cwd, env):
    """The command in a process group of its own, as a terminal starts it: Ctrl-C is a SIGINT to
    the group, which the command must not inherit as ignored."""
    return subprocess.Popen([sys.executable, "-m", "sealtext.dask", *arguments], cwd=cwd, env=env,
                            stderr=subprocess.PIPE, text=True, start_new_session=True,
                            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))


def finish(command, timeout):
    """The command's standard error once it has ended within ``timeout`` seconds; a command still
    running then is killed with its workers, and fails the test."""
    try:
        return command.communicate(timeout=timeout)[1]
    finally:
        if command.poll() is None:
            os.killpg(command.pid, signal.SIGKILL)
            command.communicate()


@pytest.mark.parametrize("lost", ["as-they-start", "every-0.4-s"])
def test_a_cluster_that_loses_its_workers_ends_the_job(tmp_path, lost):
    rows = make_input(tmp_path / "in.tsv", 200)
    # A worker started after one was killed logs that it purged the dead one's folder before its
    # own log settings apply: those lines are held back.
    env = (worker_preload(tmp_path, DIE_AT_START) if lost == "as-they-start"
           else dict(package_environment(), DASK_LOGGING__DISTRIBUTED="critical"))
    command = start_command(["in.tsv", "out.tsv", "--local", "2", "--blocksize", "512", "--worker-timeout", "3",
                             *SMALL_OPTIONS], tmp_path, env)
    stop = threading.Event()
    killer = threading.Thread(target=kill_workers_every, args=(command.pid, 0.4, stop))
    if lost == "every-0.4-s":
        killer.start()
    try:
        stderr = finish(command, JOB_TIMEOUT)
    finally:
        stop.set()
        if killer.is_alive():
            killer.join()
    # Workers killed every 0.4 s may yet finish the job between two kills.
    if command.returncode == 0 and lost == "every-0.4-s":
        check_output(tmp_path / "out.tsv", rows)
        return
    assert command.returncode == 1
    assert re.fullmatch(r"sealtext\.dask: (no worker joined the cluster in 3 s|the cluster has had no worker for 3 s; "
                        r"the finished parts stay in out\.tsv\.parts|in\.tsv: range \d+ .*: every worker that ran it "
                        r"died, .*)\n", one_line(stderr)), stderr
    assert not (tmp_path / "out.tsv").exists()


def wait_for(command, condition, what):
    """Waits until the condition holds while the command runs; fails, with what the command said,
    when it ends first or the condition does not hold in JOB_TIMEOUT seconds."""
    deadline = time.monotonic() + JOB_TIMEOUT
    while not condition():
        if command.poll() is not None or time.monotonic() > deadline:
            if command.poll() is None:
                os.killpg(command.pid, signal.SIGKILL)
            raise AssertionError(f"no {what}; the command said {command.communicate()[1]!r}")
        time.sleep(0.1)


@pytest.mark.parametrize("when", ["workers-busy", "workers-starting"])
def test_ctrl_c_ends_the_run_and_the_same_command_resumes(tmp_path, when):
    rows = make_input(tmp_path / "in.tsv", 300)
    parts = tmp_path / "out.tsv.parts"
    arguments = ["in.tsv", "out.tsv", "--local", "2", "--blocksize", "512", *SMALL_OPTIONS]
    if when == "workers-busy":
        # The first four ranges are made, then both workers hold a range each.
        hold_from = ranges_of(tmp_path / "in.tsv", 512)[4][0].first_line
        command = start_command(arguments, tmp_path,
                                worker_preload(tmp_path, HOLD, SEALTEXT_TEST_HOLD_FROM=str(hold_from)))
        wait_for(command, lambda: len(list(parts.glob("part-*"))) == 4 and len(worker_processes(command.pid)) == 2,
                 "four parts")
    else:
        command = start_command(arguments, tmp_path, worker_preload(tmp_path, DIE_AT_START))
        wait_for(command, lambda: (parts / "job.json").exists(), "parts folder")
    # To the command alone: a terminal's Ctrl-C reaches its worker processes too, and one still
    # importing Dask then prints a traceback of its own.
    os.kill(command.pid, signal.SIGINT)
    stderr = finish(command, 30)
    assert command.returncode == 130
    assert one_line(stderr) == "sealtext.dask: interrupted; the finished parts stay in out.tsv.parts\n"
    assert not (tmp_path / "out.tsv").exists()

    done = run_command(arguments, tmp_path)
    assert done.returncode == 0, done.stderr
    resumed = ", 4 of them finished by an earlier run" if when == "workers-busy" else ""
    assert done.stderr.endswith(f" parts{resumed}: out.tsv\n")
    check_output(tmp_path / "out.tsv", rows)


def test_a_scheduler_without_workers_fails_the_job_and_a_long_range_does_not(tmp_path, client):
    rows = make_input(tmp_path / "in.tsv", 60)
    alone = distributed.LocalCluster(n_workers=0, host="127.0.0.1", dashboard_address="127.0.0.1:0", silence_logs=40)
    try:
        with distributed.Client(alone, timeout=30) as connected:
            with pytest.raises(JobError, match=r"^no worker joined the cluster in 1 s$"):
                run_job(str(tmp_path / "in.tsv"), str(tmp_path / "out.tsv"), connected, worker_timeout=1, **SMALL)
    finally:
        alone.close(timeout=30)
    # A range that takes longer than the timeout on a worker that is there is no lost worker.
    client.register_worker_plugin(RangePlugin(1, lambda worker: time.sleep(3)))
    try:
        run_job(str(tmp_path / "in.tsv"), str(tmp_path / "out.tsv"), client, worker_timeout=1, **SMALL)
    finally:
        client.unregister_worker_plugin(RangePlugin.name)
    check_output(tmp_path / "out.tsv", rows)
