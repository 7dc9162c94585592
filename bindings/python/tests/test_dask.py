"""sealtext.dask on a LocalCluster of two worker processes on 127.0.0.1."""

import concurrent.futures
import os
import random
import signal
import subprocess
import sys

import distributed
import pytest

import sealtext
from sealtext.dask import JobMismatch, MalformedInput, byte_ranges, local_cluster, wrap_file, wrap_range

# Small Argon2id parameters: the tests are about the partitions, not the cost.
SMALL = dict(memory_kib=8, iterations=1, parallelism=1)
# Bounds every wait on the cluster, so that a fault fails a test instead of hanging it.
JOB_TIMEOUT = 120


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


def make_input(path, count, seed=1):
    """count ID<TAB>DIGEST lines of IDs of different lengths; returns [(id, password)]."""
    rng = random.Random(seed)
    rows = []
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for i in range(count):
            ident = f"user{i}" + "x" * rng.randrange(0, 40) + ("\tteam" if i % 7 == 0 else "")
            password = f"pw-{i}-{rng.randrange(10**6)}"
            f.write(f"{ident}\t{sealtext.digest(password)}\n")
            rows.append((ident, password))
    return rows


def run_command(arguments, cwd):
    """python3 -m sealtext.dask with this package, whatever the folder it runs in."""
    package_root = os.path.dirname(os.path.dirname(os.path.abspath(sealtext.__file__)))
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(filter(None, [package_root, os.environ.get("PYTHONPATH")])))
    return subprocess.run([sys.executable, "-m", "sealtext.dask", *arguments], cwd=cwd, env=environment,
                          capture_output=True, text=True, timeout=JOB_TIMEOUT)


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
        got_ident, _, wrapped = line.rpartition("\t")
        assert got_ident == ident
        assert wrapped.startswith("$sealtext-argon2id$v=19$m=8,t=1,p=1$")
        assert sealtext.verify_wrapped(password, wrapped)


@pytest.mark.parametrize("size, blocksize", [(0, 10), (1, 10), (10, 10), (11, 10), (95, 10)])
def test_byte_ranges_cover_the_file_once(size, blocksize):
    ranges = byte_ranges(size, blocksize)
    assert [b for r in ranges for b in range(*r)] == list(range(size))


def test_every_line_belongs_to_exactly_one_range(tmp_path):
    # Lines of every length against block sizes that cut them at every place, a line end among them.
    path = tmp_path / "in.tsv"
    rows = make_input(path, 60)
    size = path.stat().st_size
    for blocksize in (1, 2, 7, 33, 64, 1000, size, size + 1):
        lines = b"".join(wrap_range(str(path), start, end, **SMALL) for start, end in byte_ranges(size, blocksize))
        assert [line.rpartition(b"\t")[0].decode() for line in lines.splitlines()] == [r[0] for r in rows], blocksize


def test_lines_with_crlf_blank_lines_and_no_last_line_end(tmp_path):
    path = tmp_path / "in.tsv"
    digest = sealtext.digest("abc")
    path.write_bytes(f"a\t{digest}\r\n\nb\t{digest.lower()}\n\r\nc\t{digest}".encode())
    out = wrap_range(str(path), 0, path.stat().st_size, **SMALL).decode().splitlines()
    assert [line.split("\t")[0] for line in out] == ["a", "b", "c"]
    assert all(sealtext.verify_wrapped("abc", line.split("\t")[1]) for line in out)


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


def test_a_worker_killed_mid_run_loses_nothing(tmp_path, client):
    rows = make_input(tmp_path / "in.tsv", 600)
    output = tmp_path / "out.tsv"
    pids = client.run(os.getpid)
    killed = {}

    def kill_a_busy_worker(index):
        if killed:
            return
        # A worker that is running one of our ranges or holds the result of one not yet written.
        busy = {address: keys for address, keys in client.processing().items() if keys}
        for address, keys in client.has_what().items():
            if keys:
                busy.setdefault(address, keys)
        address = sorted(busy)[0]
        killed.update(address=address, pid=pids[address], after=index, keys=list(busy[address]))
        os.kill(pids[address], signal.SIGKILL)

    summary = run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=256, on_part=kill_a_busy_worker,
                      **SMALL)
    assert killed["keys"], "the killed worker held no range"
    assert summary.lines == 600 and summary.resumed == 0
    check_output(output, rows)
    # The nanny started a new worker in its place.
    client.wait_for_workers(2, timeout=JOB_TIMEOUT)
    assert killed["pid"] not in client.run(os.getpid).values()


class Stop(Exception):
    pass


def test_a_rerun_resumes_from_the_finished_parts(tmp_path, client):
    rows = make_input(tmp_path / "in.tsv", 300)
    output = tmp_path / "out.tsv"
    parts = tmp_path / "out.tsv.parts"

    def stop_after_five(index):
        if len(list(parts.glob("part-*"))) == 5:
            raise Stop

    with pytest.raises(Stop):
        run_job(str(tmp_path / "in.tsv"), str(output), client, blocksize=300, on_part=stop_after_five, **SMALL)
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
    done = run_command([str(tmp_path / "in.tsv"), str(output), "--local", "2", "--blocksize", "1024",
                        "--memory-kib", "8", "--iterations", "1"], tmp_path)
    assert done.returncode == 0, done.stderr
    assert "120 lines wrapped" in done.stderr
    check_output(output, rows)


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
