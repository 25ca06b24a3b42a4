#!/usr/bin/env python3
"""FT8 busy periods through the real engine: how many signals of a crowded
period decode, by strength, and how many decodes match nothing sent.

Each seeded period holds --signals signals (default 40) of random messages at
-20..+5 dB, DT -0.5..+1.0 s; every fifth signal sits 5-40 Hz above its
neighbour, the others 60-110 Hz apart.  Periods are made by zelvo-synth and
decoded by zelvo-decode and the engine.

    bench/ft8_busy.py --periods 5
    bench/ft8_busy.py --periods 5 --threads 16
    bench/ft8_busy.py --periods 5 --decode-arg=--set --decode-arg=nft8passes=9
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ladder  # noqa: E402  (the ladder's message makers and line parser)
import seeded_wisdom  # noqa: E402


def busy_signals(rng, n):
    signals, f = [], 250.0
    for i in range(n):
        f += rng.uniform(5, 40) if i % 5 == 4 else rng.uniform(60, 110)
        if f > 3900:
            break
        signals.append((round(f, 1), round(rng.uniform(-0.5, 1.0), 2), round(rng.uniform(-20, 5), 1),
                        ladder.messages_77(rng, None)))
    return signals


def run(job, wisdom):
    bindir, seed, n, extra = job
    rng = random.Random(seed)
    signals = busy_signals(rng, n)
    fd, wav = tempfile.mkstemp(suffix=".wav", prefix="ft8busy-")
    os.close(fd)
    try:
        cmd = [os.path.join(bindir, "zelvo-synth"), "--seed", str(seed), "-o", wav]
        cmd += ["%g %g %g %s" % s for s in signals]
        subprocess.run(cmd, check=True, capture_output=True)
        r = subprocess.run([os.path.join(bindir, "zelvo-decode"), "--mode", "ft8"] + extra + [wav],
                           capture_output=True, text=True, timeout=600, check=True,
                           env=wisdom.env)
    finally:
        os.unlink(wav)
    decoded = ladder.decoded_messages(r.stdout)
    rows = [(s[2], any(ladder.matches(d, s[3]) for d in decoded)) for s in signals]
    false = [d for d in decoded if not any(ladder.matches(d, s[3]) for s in signals)]
    return seed, rows, false


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--periods", type=int, default=5)
    ap.add_argument("--signals", type=int, default=40)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--threads", type=int, default=0, help="FT8 sections (0 automatic)")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--decode-arg", action="append", default=[],
                    help="extra zelvo-decode argument (repeatable)")
    a = ap.parse_args()
    bindir = os.path.join(a.build, "bin")
    extra = (["--threads", str(a.threads)] if a.threads else []) + a.decode_arg
    jobs = [(bindir, a.seed * 1000 + k, a.signals, extra) for k in range(a.periods)]
    strong = [0, 0]
    weak = [0, 0]
    nfalse = 0
    for seed, rows, false in seeded_wisdom.run_jobs(run, jobs, a.jobs):
        print("period seed %d: %d of %d decoded, %d false %s"
              % (seed, sum(ok for _, ok in rows), len(rows), len(false), false))
        for snr, ok in rows:
            t = strong if snr >= -18 else weak
            t[0] += ok
            t[1] += 1
        nfalse += len(false)
    print("signals at or above -18 dB: %d of %d decoded (%.1f%%)"
          % (strong[0], strong[1], 100.0 * strong[0] / max(strong[1], 1)))
    print("signals below -18 dB: %d of %d decoded" % (weak[0], weak[1]))
    print("false decodes: %d" % nfalse)


if __name__ == "__main__":
    main()
