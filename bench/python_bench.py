"""sealtext.digest_many on 1,000,000 passwords of 8 characters against the loop a Python user would
write in its place: hashlib.md5 (OpenSSL's MD5, RFC 1321's starting words) over each password.

    PYTHONPATH=build-release/bindings/python /usr/bin/python3 bench/python_bench.py

Both run in the same process on the same list, alternately, several times; the figures are medians
of wall-clock time (time.perf_counter), and the ratio also of the process's CPU time
(time.process_time), which a machine shared with other work disturbs less. The peer is given every advantage: UTF-8 encoding (Python's
fastest codec; the digest itself converts to code page 936) and lower-case hex without .upper().

Both must make a million new str objects for their results. "result strs alone" times exactly that
(str.upper over a million 32-character texts, in C), the floor neither can go below; the last line
shows what each contender costs beyond it.
"""

import argparse
import hashlib
import random
import statistics
import string
import time

import sealtext


def hashlib_loop(passwords):
    return [hashlib.md5(p.encode()).hexdigest() for p in passwords]


def digest_loop(passwords):
    return [sealtext.digest(p) for p in passwords]


def make_results_only(texts):
    # A new str of 32 characters for each password, made in C: what a list of results costs
    # whoever makes it, neither contender can go below it.
    return list(map(str.upper, texts))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, default=1_000_000)
    parser.add_argument("--repetitions", type=int, default=7)
    args = parser.parse_args()

    rng = random.Random(1)
    alphabet = string.ascii_letters + string.digits
    passwords = ["".join(rng.choices(alphabet, k=8)) for _ in range(args.count)]

    texts = hashlib_loop(passwords)
    contenders = {
        "sealtext.digest_many": sealtext.digest_many,
        "hashlib.md5 loop": hashlib_loop,
        "sealtext.digest loop": digest_loop,
        "result strs alone": lambda _: make_results_only(texts),
    }
    times = {name: [] for name in contenders}
    cpu_times = {name: [] for name in contenders}
    for _ in range(args.repetitions):
        for name, run in contenders.items():
            start = time.perf_counter()
            cpu_start = time.process_time()
            results = run(passwords)
            cpu_times[name].append(time.process_time() - cpu_start)
            times[name].append(time.perf_counter() - start)
            assert len(results) == len(passwords)
            del results

    print(f"{args.count} passwords of 8 characters, median of {args.repetitions} runs (min..max)")
    medians = {name: statistics.median(t) for name, t in times.items()}
    for name, t in times.items():
        print(f"  {name:22} {medians[name] * 1000:9.1f} ms  ({min(t) * 1000:.1f}..{max(t) * 1000:.1f})"
              f"  {args.count / medians[name] / 1e6:7.2f} M passwords/s")
    peer = medians["hashlib.md5 loop"]
    print(f"digest_many against the hashlib.md5 loop: {peer / medians['sealtext.digest_many']:.1f}x")
    print(f"digest loop against the hashlib.md5 loop: {peer / medians['sealtext.digest loop']:.2f}x")
    # On a machine that other work shares, the process's CPU time tells more than the wall clock.
    cpu = {name: statistics.median(t) for name, t in cpu_times.items()}
    print(f"digest_many against the hashlib.md5 loop, median CPU time (time.process_time): "
          f"{cpu['hashlib.md5 loop'] * 1000:.0f} ms / {cpu['sealtext.digest_many'] * 1000:.0f} ms = "
          f"{cpu['hashlib.md5 loop'] / cpu['sealtext.digest_many']:.1f}x")
    floor = medians["result strs alone"]
    print(f"beyond making the result strs: digest_many {(medians['sealtext.digest_many'] - floor) * 1000:.0f} ms, "
          f"hashlib.md5 loop {(peer - floor) * 1000:.0f} ms")


if __name__ == "__main__":
    main()
