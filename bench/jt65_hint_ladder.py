#!/usr/bin/env python3
"""JT65 contact in progress with hints: the partner's reply against SNR, and noise.

One trial is one engine session over three one-minute periods: the
partner's previous message heard clearly at the receive frequency in
period 1, our own transmit period 2 (noise only), and the partner's reply
in period 3 (same frequency and time offset) at the SNR under test.  Own
and partner calls, the partner's grid, the receive frequency and the
message we sent last are set for every period; the data directory holds
a CALL3.TXT (--calls entries, 35,000 by default).  Each trial is decoded
twice, with hints off and on, and only period 3 counts.

    bench/jt65_hint_ladder.py --from -30 --to -21 --per-db 20        # sensitivity
    bench/jt65_hint_ladder.py --noise 25 --per-db 0                  # false decodes
    bench/jt65_hint_ladder.py --time 5 --per-db 0 --calls 5000       # cost of hints
    bench/jt65_hint_ladder.py --repeat --stage 1 --per-db 10         # he did not copy us

--repeat makes the partner send his previous message again in period 3
instead of the reply: any other hinted text there is wrong.

--noise N runs N trials per contact stage with periods 2 and 3
noise-only and hints on; every decode in them is false.  Every trial's
seed is derived from --seed and printed with any false decode.

--time N decodes N periods of 20 signals (random messages, -26..-20 dB,
some of them CQs of listed stations) with hints off and on, one engine
process per period and setting, and prints the mean processor time of each (the machine may be shared).
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from contact_ladder import period_lines, synth_contact  # noqa: E402
from ladder import (add_ladder_args, fifty_percent, matches, own_data_dir,  # noqa: E402
                    random_call, random_grid72, snr_steps, synthesise, temp_wav, write_call3)
import seeded_wisdom  # noqa: E402

MYCALL = "K9ABC"

# (message we sent last, the partner's previous message, his reply).
STAGES = [
    (1, "CQ {his} {hisgrid}", "{my} {his} -12"),
    (2, "{my} {his} {hisgrid}", "{my} {his} R-12"),
    (3, "{my} {his} -07", "{my} {his} -07"),
    (4, "{my} {his} R-07", "{my} {his} 73"),
]


def run_trial(job, wisdom):
    bindir, datadir, seed, stage, snr, first_snr, extra, repeat = job
    rng = random.Random(seed)
    nlasttx, prev, reply = STAGES[stage]
    his = random_call(rng)
    while len(his) > 6:
        his = random_call(rng)
    hisgrid = random_grid72(rng)
    fill = dict(my=MYCALL, his=his, hisgrid=hisgrid)
    prev, reply = prev.format(**fill), reply.format(**fill)
    if repeat:
        reply = prev
    freq = float(rng.randint(800, 2200))
    dt = round(rng.uniform(-0.5, 1.0), 2)
    wavs = []
    out = {}
    datadir = own_data_dir(wisdom, datadir)
    try:
        error = synth_contact(bindir, "jt65", seed, "jt65hint", (freq, dt, first_snr, prev),
                              (freq, dt, snr, reply) if snr is not None else None, wavs)
        if error:
            return dict(error=error, seed=seed)
        for lhint in ([0, 1] if snr is not None else [1]):
            cmd = [os.path.join(bindir, "zelvo-decode"), "--mode", "jt65", "--mycall", MYCALL,
                   "--hiscall", his, "--hisgrid", hisgrid, "--freq", str(int(freq)),
                   "--utc", "120000", "--data", datadir, "--set", "lhint=%d" % lhint,
                   "--set", "nlasttx=%d" % nlasttx] + extra + wavs
            r = subprocess.run(cmd, capture_output=True, text=True, timeout=900)
            if r.returncode != 0:
                return dict(error="zelvo-decode exit %d: %s" % (r.returncode, r.stderr.strip()),
                            seed=seed)
            out[lhint] = r.stdout
    finally:
        for w in wavs:
            os.unlink(w)
    res = dict(seed=seed, stage=stage, snr=snr)
    res["heard"] = any(matches(d, prev) for d in period_lines(out[1], "1200"))
    if snr is None:
        res["false"] = period_lines(out[1], "1201") + period_lines(out[1], "1202")
        return res
    for lhint in (0, 1):
        third = period_lines(out[lhint], "1202")
        res["found%d" % lhint] = any(matches(d, reply) for d in third)
        res["false%d" % lhint] = [d for d in third if not matches(d, reply)]
    return res


def messages_jt65(rng, listed):
    kind = rng.randrange(4)
    c1, c2 = random_call(rng), random_call(rng)
    if kind == 0:
        return "CQ %s %s" % rng.choice(listed)
    if kind == 1:
        return "CQ %s %s" % (c2, random_grid72(rng))
    if kind == 2:
        return "%s %s %s" % (c1, c2, random_grid72(rng))
    return "%s %s -%02d" % (c1, c2, rng.randint(1, 30))


def time_period(job):
    bindir, datadir, seed, listed, extra = job
    rng = random.Random(seed)
    signals = []
    for k in range(20):
        signals.append((300 + 120 * k + rng.randint(0, 40), round(rng.uniform(-0.5, 1.5), 2),
                        rng.randint(-26, -20), messages_jt65(rng, listed)))
    wav = temp_wav("jt65hint-t-")
    try:
        error = synthesise(bindir, "jt65", seed, wav, signals)
        if error:
            raise RuntimeError(error)
        res = dict(seed=seed)
        # Alternate which setting runs first, so warm-up costs fall on both.
        for lhint in ((0, 1) if seed % 2 else (1, 0)):
            cmd = [os.path.join(bindir, "zelvo-decode"), "--mode", "jt65", "--mycall", MYCALL,
                   "--utc", "120000", "--data", datadir, "--set", "lhint=%d" % lhint] + extra + [wav]
            c0 = os.times()
            r = subprocess.run(cmd, capture_output=True, text=True, timeout=900)
            c1 = os.times()
            res["t%d" % lhint] = (c1.children_user + c1.children_system
                                  - c0.children_user - c0.children_system)
            res["n%d" % lhint] = len(period_lines(r.stdout, "1200"))
        return res
    finally:
        os.unlink(wav)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    add_ladder_args(ap, -30, -21, 20, "trials")
    ap.add_argument("--stage", type=int, default=1, help="contact stage of the ladder (0..3)")
    ap.add_argument("--first-snr", type=float, default=-18, help="SNR of the heard message")
    ap.add_argument("--noise", type=int, default=0, help="noise-only trials per contact stage")
    ap.add_argument("--time", type=int, default=0, help="20-signal periods timed")
    ap.add_argument("--calls", type=int, default=35000, help="entries of CALL3.TXT")
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--repeat", action="store_true",
                    help="the partner sends his previous message again instead of a reply")
    a = ap.parse_args()

    bindir = os.path.join(a.build, "bin")
    datadir = tempfile.mkdtemp(prefix="jt65hint-data-")
    write_call3(os.path.join(datadir, "CALL3.TXT"), a.calls, a.seed)
    steps = snr_steps(a.lo, a.hi, a.step) if a.per_db > 0 else []
    jobs = []
    for i, snr in enumerate(steps):
        for k in range(a.per_db):
            jobs.append((bindir, datadir, a.seed * 1000003 + i * 1009 + k, a.stage, snr,
                         a.first_snr, a.decode_arg, a.repeat))
    for stage in range(len(STAGES)):
        for k in range(a.noise):
            jobs.append((bindir, datadir, a.seed * 1000003 + 500009 + stage * 10007 + k, stage,
                         None, a.first_snr, a.decode_arg, False))

    if a.time:
        listed = []
        with open(os.path.join(datadir, "CALL3.TXT")) as f:
            for line in f:
                if not line.startswith("//"):
                    listed.append(tuple(line.split(",")[:2]))
        tjobs = [(bindir, datadir, a.seed * 7919 + k, listed, a.decode_arg) for k in range(a.time)]
        # One period at a time, so the timings do not compete for cores.
        rs = [time_period(j) for j in tjobs]
        shutil.rmtree(datadir)
        for r in rs:
            print("seed %d: hints off %.2f s (%d decodes), on %.2f s (%d decodes)"
                  % (r["seed"], r["t0"], r["n0"], r["t1"], r["n1"]))
        m0 = sum(r["t0"] for r in rs) / len(rs)
        m1 = sum(r["t1"] for r in rs) / len(rs)
        print("mean over %d periods, CALL3.TXT %d entries: hints off %.2f s, on %.2f s, added %.2f s"
              % (len(rs), a.calls, m0, m1, m1 - m0))
        return 0

    print("jt65 hint ladder: own call %s, stage %d (sent Tx%d), heard message at %g dB, "
          "CALL3.TXT %d entries, %d trials/step, seed %d"
          % (MYCALL, a.stage, STAGES[a.stage][0], a.first_snr, a.calls, a.per_db, a.seed))
    try:
        results = seeded_wisdom.collect(run_trial, jobs, a.jobs, "jt65 hint ladder")
        if results is None:
            return 1
    finally:
        shutil.rmtree(datadir)

    if steps:
        print("%8s %8s %8s %10s %10s %8s %8s" % ("SNR dB", "trials", "heard", "plain", "hints",
                                               "false0", "false1"))
        rows0, rows1 = [], []
        for snr in steps:
            rs = [r for r in results if r["snr"] == snr]
            f0 = sum(r["found0"] for r in rs) / len(rs)
            f1 = sum(r["found1"] for r in rs) / len(rs)
            rows0.append((snr, f0))
            rows1.append((snr, f1))
            print("%8.1f %8d %8d %10.2f %10.2f %8d %8d" % (
                snr, len(rs), sum(r["heard"] for r in rs), f0, f1,
                sum(len(r["false0"]) for r in rs), sum(len(r["false1"]) for r in rs)))
            for r in rs:
                for lh in (0, 1):
                    for d in r["false%d" % lh]:
                        print("  false (hints %s) seed %d: %s" % ("on" if lh else "off", r["seed"], d))
        p0, p1 = fifty_percent(rows0), fifty_percent(rows1)
        print("50%% point: plain %s, with hints %s" % (
            "%.1f dB" % p0 if p0 is not None else "n/a", "%.1f dB" % p1 if p1 is not None else "n/a"))
    if a.noise:
        nr = [r for r in results if r["snr"] is None]
        nfalse = sum(len(r["false"]) for r in nr)
        print("noise: %d trials, %d noise-only periods with hints on, %d decodes" % (
            len(nr), 2 * len(nr), nfalse))
        for r in nr:
            for d in r["false"]:
                print("  false stage %d seed %d: %s" % (r["stage"], r["seed"], d))
    return 0


if __name__ == "__main__":
    sys.exit(main())
