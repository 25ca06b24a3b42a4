#!/usr/bin/env python3
"""JT65: the partner's CQ at the receive frequency, against SNR and time offset.

One trial is one period holding only "CQ <partner> <grid>" at the receive
frequency, decoded by a fresh engine that knows its own call, the partner
and his grid, with the message it sent last (--nlasttx, 1 by default) and
the DT window code (--dtwin, 2 by default: -1..2 s).  The data directory
holds no CALL3.TXT, so only the partner's own lists can lift his CQ below
the plain decoder's threshold.  Every --dt is run on the same seeds.

    bench/jt65_partner_cq.py --from -29 --to -27 --per-db 10 --dt 0,2.5

A line that is not his CQ is counted as false.  Every trial's seed is
--seed plus its index and is printed with any false line.
"""

import argparse
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ladder import (add_ladder_args, decoded_messages, matches, random_call,  # noqa: E402
                    random_grid72, snr_steps, synthesise, temp_wav)
import seeded_wisdom  # noqa: E402

MYCALL = "K9ABC"


def run_trial(job, wisdom):
    bindir, seed, snr, dt, nlasttx, dtwin, lhint, extra = job
    rng = random.Random(seed)
    his = random_call(rng)
    while len(his) > 6:
        his = random_call(rng)
    grid = random_grid72(rng)
    freq = rng.randint(800, 2200)
    sent = "CQ %s %s" % (his, grid)
    wav = temp_wav("jt65cq-%d-" % seed)
    try:
        error = synthesise(bindir, "jt65", seed, wav, [(freq, dt, snr, sent)])
        if error:
            return dict(error=error, seed=seed)
        cmd = [os.path.join(bindir, "zelvo-decode"), "--mode", "jt65", "--mycall", MYCALL,
               "--hiscall", his, "--hisgrid", grid, "--freq", str(freq),
               "--data", wisdom.data_dir(), "--set", "lhint=%d" % lhint,
               "--set", "nlasttx=%d" % nlasttx, "--set", "njt65dtwin=%d" % dtwin] + extra + [wav]
        r = subprocess.run(cmd, capture_output=True, text=True, timeout=900, env=wisdom.env)
        if r.returncode != 0:
            return dict(error="zelvo-decode exit %d: %s" % (r.returncode, r.stderr.strip()),
                        seed=seed)
    finally:
        os.unlink(wav)
    texts = decoded_messages(r.stdout)
    return dict(seed=seed, snr=snr, dt=dt, found=any(matches(t, sent) for t in texts),
                false=[t for t in texts if not matches(t, sent)])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    add_ladder_args(ap, -29, -27, 10, "trials")
    ap.add_argument("--dt", default="0,2.5", help="comma-separated time offsets, s")
    ap.add_argument("--nlasttx", type=int, default=1, help="message we sent last")
    ap.add_argument("--dtwin", type=int, default=2, help="JT65 DT window code (njt65dtwin)")
    ap.add_argument("--no-hint", action="store_true", help="hints off (plain decoding only)")
    ap.add_argument("--jobs", type=int, default=8)
    a = ap.parse_args()
    bindir = os.path.join(a.build, "bin")
    dts = [float(x) for x in a.dt.split(",") if x]
    steps = snr_steps(a.lo, a.hi, a.step)
    jobs = []
    for dt in dts:
        k = 0
        for snr in steps:
            for _ in range(a.per_db):
                jobs.append((bindir, a.seed + k, snr, dt, a.nlasttx, a.dtwin,
                             0 if a.no_hint else 1, a.decode_arg))
                k += 1
    print("partner's CQ: own call %s, nlasttx %d, DT window code %d, hints %s, seeds %d..%d"
          % (MYCALL, a.nlasttx, a.dtwin, "off" if a.no_hint else "on", a.seed,
             a.seed + len(steps) * a.per_db - 1))
    results = seeded_wisdom.collect(run_trial, jobs, a.jobs, "partner's CQ")
    if results is None:
        return 1
    print("%7s  %s" % ("DT s", "  ".join("%6g dB" % s for s in steps) + "     all"))
    nfalse = 0
    for dt in dts:
        row = [r for r in results if r["dt"] == dt]
        cells = []
        for snr in steps:
            at = [r for r in row if r["snr"] == snr]
            cells.append("%3d/%-5d" % (sum(r["found"] for r in at), len(at)))
        print("%7g  %s  %d/%d" % (dt, "  ".join(cells), sum(r["found"] for r in row), len(row)))
        for r in row:
            for t in r["false"]:
                nfalse += 1
                print("  false: seed %d, %g dB, DT %g s: %s" % (r["seed"], r["snr"], dt, t))
    print("false lines: %d" % nfalse)
    return 0


if __name__ == "__main__":
    sys.exit(main())
