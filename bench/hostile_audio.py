#!/usr/bin/env python3
"""Odd audio and extreme request fields through the real engine, in every mode.

Writes a set of hostile periods (silence, short, long, DC with and
without noise, a full-scale spike in silence and in noise, clipped loud
noise, full-scale noise, noise bursts then silence, a file cut at half
the period, NaN/Inf and denormal float samples), decodes each through zelvo-decode in
every mode, and prints per mode the longest engine processor time with the
period that took it, the decoded lines, and every sanitizer report
("runtime error", "ERROR: AddressSanitizer") seen on standard error.
With --fields it also runs every integer request field at its extreme
values over one noise period in every mode.

    bench/hostile_audio.py --build build
    bench/hostile_audio.py --build build-asan --fields --jobs 6
    bench/hostile_audio.py --build build --only burst --modes jt10 --repeat 3
    bench/hostile_audio.py --write DIR        # only write the periods

The processor time is the engine's (user + system of the process tree of
one zelvo-decode run with one period), so it includes the engine's start,
which a silent period shows.  Every period's noise comes from a seeded
generator (--seed, printed), so a run can be repeated.
"""

import argparse
import concurrent.futures as cf
import math
import os
import random
import re
import resource
import struct
import subprocess
import sys
import tempfile
import time

RATE = 12000
MODES = ["ft8", "ft4", "jt65", "jt9", "jt10", "jt65+jt9", "superfox"]
SECONDS = {"ft8": 15.0, "superfox": 15.0, "ft4": 7.5}  # else 60 s

INT_FIELDS = ["nqsotol", "nqsoprogress", "nftx", "nutc", "nfqso", "nsamp8", "nfa", "nfqsojt9",
              "nfb", "nftol", "kin", "nhalfsym", "njt9depth", "ncandpct", "nsync8pct",
              "nft8passes", "nft8swlpasses", "ntxmode", "ntrials", "njt10depth", "njt10effort",
              "njt65dtwin", "njt65level", "nfmax65", "njt65xpass", "njt65mult", "nlasttx",
              "ndelay", "nft8threads", "nft8depth", "nft4depth", "ntoffset", "nzerosec",
              "nsnrblock", "nyymmdd"]
EXTREMES = [-2147483648, -1, 2147483647]  # --extremes picks some of them


def write_wav(path, samples, fmt="pcm16"):
    """samples: floats in the 16-bit scale for pcm16, in +-1 for float32."""
    if fmt == "pcm16":
        data = struct.pack("<%dh" % len(samples),
                           *[max(-32768, min(32767, int(round(v)))) for v in samples])
        tag, bits = 1, 16
    else:
        data = struct.pack("<%df" % len(samples), *samples)
        tag, bits = 3, 32
    nb = bits // 8
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt ")
        f.write(struct.pack("<IHHIIHH", 16, tag, 1, RATE, RATE * nb, nb, bits))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def gauss(rng, n, rms):
    return [rng.gauss(0.0, rms) for _ in range(n)]


def periods(seed, seconds):
    """(name, samples, format) of every hostile period of `seconds` seconds."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    mid = n // 2
    out = []
    out.append(("silence", [0.0] * n, "pcm16"))
    out.append(("short", gauss(rng, RATE // 2, 300.0), "pcm16"))
    out.append(("long", gauss(rng, int(130 * RATE), 300.0), "pcm16"))
    out.append(("dc", [12000.0] * n, "pcm16"))
    out.append(("dcnoise", [8000.0 + v for v in gauss(rng, n, 300.0)], "pcm16"))
    spike = [0.0] * n
    spike[mid] = 32767.0
    out.append(("spike", spike, "pcm16"))
    spike = gauss(rng, n, 300.0)
    spike[mid] = 32767.0
    out.append(("spikenoise", spike, "pcm16"))
    out.append(("clipped", gauss(rng, n, 20000.0), "pcm16"))
    out.append(("fullscale", [rng.choice((-32768.0, 32767.0)) * rng.random() for _ in range(n)],
                "pcm16"))
    out.append(("burst", gauss(rng, n // 3, 300.0) + [0.0] * (n - n // 3), "pcm16"))
    out.append(("loudburst", gauss(rng, RATE, 3000.0) + [0.0] * (n - RATE), "pcm16"))
    out.append(("cut", gauss(rng, n // 2, 300.0), "pcm16"))
    noisy = [v / 32768.0 for v in gauss(rng, n, 300.0)]
    nan1 = list(noisy)
    nan1[mid + 1234] = float("nan")
    out.append(("nan1", nan1, "float32"))
    inf1 = list(noisy)
    inf1[mid - 777] = float("inf")
    inf1[mid + 777] = float("-inf")
    out.append(("inf", inf1, "float32"))
    out.append(("allnan", [float("nan")] * n, "float32"))
    # Denormals before and after the stand-in's scaling to the 16-bit scale.
    out.append(("denormal", [rng.choice((-1, 1)) * rng.randint(1, 5) * 1.4e-45 for _ in range(n)],
                "float32"))
    return out


def run_one(build, mode, wav, extra, workdir):
    """(engine cpu seconds, wall seconds, stdout, stderr) of one decode."""
    args = [os.path.join(build, "bin", "zelvo-decode"), "--mode", mode, "--utc", "120000",
            "--data", workdir] + extra + [wav]
    env = dict(os.environ)
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    t0 = time.time()
    # A fresh process per run so that its children's times are its own.
    code = ("import resource,subprocess,sys;"
            "r=subprocess.run(sys.argv[1:],capture_output=True,text=True,errors='replace');"
            "u=resource.getrusage(resource.RUSAGE_CHILDREN);"
            "sys.stdout.write('%.3f\\n'%(u.ru_utime+u.ru_stime)+r.stdout);"
            "sys.stderr.write(r.stderr)")
    r = subprocess.run([sys.executable, "-c", code] + args, capture_output=True, text=True,
                       errors="replace", env=env, timeout=1800)
    wall = time.time() - t0
    first, _, rest = r.stdout.partition("\n")
    return float(first or "nan"), wall, rest, r.stderr


def decoded_lines(out):
    """Lines other than the status lines and the engine's notes."""
    keep = []
    for l in out.splitlines():
        if l.startswith("<") or "input signal low rms" in l or "audio gap" in l:
            continue
        if "partial loss of data" in l or "nfqso is out of bandwidth" in l or "CALL3.TXT" in l:
            continue
        keep.append(l)
    return keep


def sanitizer_reports(err):
    return [l for l in err.splitlines()
            if "runtime error" in l or "ERROR: AddressSanitizer" in l or "ERROR: LeakSanitizer" in l]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--modes", default=",".join(MODES))
    ap.add_argument("--only", default="", help="comma-separated period names")
    ap.add_argument("--seed", type=int, default=2701)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--fields", action="store_true", help="also the extreme request fields")
    ap.add_argument("--no-audio", action="store_true", help="only the request fields")
    ap.add_argument("--write", metavar="DIR", help="write the periods to DIR and stop")
    ap.add_argument("--wav", nargs="*", default=[],
                    help="ordinary periods (say busy ones from bench/ladder.py --keep) to time "
                         "in every mode given, in place of the hostile set")
    ap.add_argument("--extra", default="", help="more zelvo-decode options, space-separated")
    ap.add_argument("--extremes", default=",".join(map(str, EXTREMES)),
                    help="comma-separated values each integer field takes with --fields")
    a = ap.parse_args()
    print("seed %d" % a.seed, flush=True)
    modes = a.modes.split(",")
    only = set(filter(None, a.only.split(",")))
    extra = a.extra.split()

    tmp = tempfile.mkdtemp(prefix="zv-hostile-")
    wavdir = a.write or tmp
    os.makedirs(wavdir, exist_ok=True)
    files = {}  # (mode-length, name) -> path
    for seconds in sorted(set(SECONDS.get(m, 60.0) for m in modes)) if not a.wav else []:
        for name, samples, fmt in periods(a.seed, seconds):
            if only and name not in only:
                continue
            p = os.path.join(wavdir, "%s-%gs.wav" % (name, seconds))
            write_wav(p, samples, fmt)
            files[(seconds, name)] = p
    if a.write:
        print("\n".join(sorted(files.values())))
        return

    jobs = []
    for mode in modes:
        sec = SECONDS.get(mode, 60.0)
        for path in a.wav:
            jobs.append((mode, os.path.basename(path), path, extra))
        if not a.no_audio and not a.wav:
            for (s, name), path in sorted(files.items()):
                if s == sec:
                    for k in range(a.repeat):
                        jobs.append((mode, name, path, extra))
        if a.fields:
            noise = os.path.join(wavdir, "fieldnoise-%gs.wav" % sec)
            if not os.path.exists(noise):
                write_wav(noise, gauss(random.Random(a.seed + 1), int(sec * RATE), 300.0))
            for f in INT_FIELDS:
                for v in [int(x) for x in a.extremes.split(",")]:
                    jobs.append((mode, "%s=%d" % (f, v), noise, extra + ["--set", "%s=%d" % (f, v)]))

    results = []
    with cf.ThreadPoolExecutor(a.jobs) as ex:
        futs = {}
        for mode, name, path, ex_args in jobs:
            wd = tempfile.mkdtemp(prefix="run-", dir=tmp)
            futs[ex.submit(run_one, a.build, mode, path, ex_args, wd)] = (mode, name)
        for fut in cf.as_completed(futs):
            mode, name = futs[fut]
            try:
                cpu, wall, out, err = fut.result()
            except subprocess.TimeoutExpired:
                cpu, wall, out, err = float("inf"), float("inf"), "", "timeout"
            reps = sanitizer_reports(err)
            results.append((mode, name, cpu, wall, decoded_lines(out), reps, err))
            print("%-9s %-26s cpu %7.2f s  wall %7.2f s  lines %d  reports %d" %
                  (mode, name, cpu, wall, len(decoded_lines(out)), len(reps)), flush=True)

    print("\nper mode: longest engine processor time (one period, start included)")
    total_reports = 0
    for mode in modes:
        rs = [r for r in results if r[0] == mode]
        if not rs:
            continue
        worst = max(rs, key=lambda r: r[2])
        print("  %-9s %7.2f s  (%s)" % (mode, worst[2], worst[1]))
        for r in rs:
            for l in r[4]:
                print("      %s: %s" % (r[1], l))
    for r in results:
        for l in r[5]:
            total_reports += 1
            print("REPORT %s %s: %s" % (r[0], r[1], l))
    print("sanitizer reports: %d" % total_reports)
    # Standard-error lines other than the request check's, once each.
    seen = set()
    for r in results:
        for l in r[6].splitlines():
            key = re.sub(r"-?\d+", "N", l)
            if l and "request field" not in l and key not in seen and not sanitizer_reports(l):
                seen.add(key)
                print("stderr (%s %s): %s" % (r[0], r[1], l))


if __name__ == "__main__":
    main()
