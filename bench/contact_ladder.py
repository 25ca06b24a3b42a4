#!/usr/bin/env python3
"""FT8 contact in progress: the partner's reply against SNR, and noise.

One trial is one engine session over three 15 s periods, as an operator
in a contact sees them: the partner's previous message heard clearly in
period 1 (even), our own transmit period 2 (odd, noise only), and the
partner's reply in period 3 (even, same frequency and time offset) at
the SNR under test.  Own and partner calls, the QSO progress and the
message we sent last are set for every period.  Only period 3 counts.

    bench/contact_ladder.py --from -26 --to -18 --per-db 20      # sensitivity
    bench/contact_ladder.py --noise 34 --per-db 0               # false decodes

--noise N runs N trials per contact stage with period 3 noise-only: any
decode there is false.  Period 2 is noise-only in every trial, so its
decodes are counted as false as well (reported apart).  Every trial's seed is derived from
--seed and printed with any false decode.
"""

import argparse
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ladder import (LINE, add_ladder_args, fifty_percent, matches, normalised,  # noqa: E402
                    random_call, random_grid, snr_steps, synthesise, temp_wav)
import seeded_wisdom  # noqa: E402

MYCALL = "W9XYZ"
MYGRID = "FN42"

# One stage per QSO progress: (nqsoprogress, message we sent last (1..6),
# what we sent, the partner's previous message, the partner's reply).
# {my}, {his}, {grid}, {hisgrid} are filled per trial.
STAGES = [
    (0, 6, "CQ {my} {grid}", "{my} {his} {hisgrid}", "{my} {his} {hisgrid}"),
    (1, 1, "{his} {my} {grid}", "CQ {his} {hisgrid}", "{my} {his} -12"),
    (2, 2, "{his} {my} -05", "{my} {his} {hisgrid}", "{my} {his} R-12"),
    (3, 3, "{his} {my} R-05", "{my} {his} -07", "{my} {his} RR73"),
    (4, 4, "{his} {my} RR73", "{my} {his} R-07", "{my} {his} 73"),
    (5, 5, "{his} {my} 73", "{my} {his} RR73", "{my} {his} 73"),
]


def period_lines(stdout, hhmmss):
    out = []
    for line in stdout.splitlines():
        m = LINE.match(line)
        if m and m.group(1) == hhmmss:
            out.append(normalised(m.group(6)[:26]))
    return out


def synth_contact(bindir, mode, seed, prefix, first, reply, wavs):
    """The three periods of a contact trial: first = (freq, dt, snr, message)
    heard in period 1, period 2 noise only, reply (or None: noise only) in
    period 3.  Appends each WAV path to wavs (the caller removes them);
    returns None or the reason synthesis failed."""
    for k, signals in enumerate([[first], [], [reply] if reply else []]):
        wav = temp_wav("%s-%d-" % (prefix, k))
        wavs.append(wav)
        error = synthesise(bindir, mode, seed * 3 + k, wav, signals)
        if error:
            return error
    return None


def run_trial(job, wisdom):
    bindir, seed, stage, snr, first_snr, keep, extra = job
    rng = random.Random(seed)
    nqso, nlasttx, _sent, prev, reply = STAGES[stage]
    his = random_call(rng)
    fill = dict(my=MYCALL, his=his, grid=MYGRID, hisgrid=random_grid(rng))
    prev, reply = prev.format(**fill), reply.format(**fill)
    freq = round(rng.uniform(800, 2200), 1)
    dt = round(rng.uniform(-0.3, 0.8), 2)
    wavs = []
    try:
        error = synth_contact(bindir, "ft8", seed, "contact", (freq, dt, first_snr, prev),
                              (freq, dt, snr, reply) if snr is not None else None, wavs)
        if error:
            return dict(error=error, seed=seed)
        cmd = [os.path.join(bindir, "zelvo-decode"), "--mode", "ft8", "--mycall", MYCALL,
               "--hiscall", his, "--freq", str(int(freq)), "--utc", "120000",
               "--set", "nqsoprogress=%d" % nqso, "--set", "nlasttx=%d" % nlasttx] + extra + wavs
        r = subprocess.run(cmd, capture_output=True, text=True, timeout=600, env=wisdom.env)
        if r.returncode != 0:
            return dict(error="zelvo-decode exit %d: %s" % (r.returncode, r.stderr.strip()),
                        seed=seed)
    finally:
        if not keep:
            for w in wavs:
                os.unlink(w)
    heard = any(matches(d, prev) for d in period_lines(r.stdout, "120000"))
    third = period_lines(r.stdout, "120030")
    found = snr is not None and any(matches(d, reply) for d in third)
    false = [d for d in third if snr is None or not matches(d, reply)]
    # Period 2 is noise only in every trial: anything decoded there is false.
    false2 = period_lines(r.stdout, "120015")
    return dict(seed=seed, stage=stage, snr=snr, heard=heard, found=found, false=false,
                false2=false2)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    add_ladder_args(ap, -26, -18, 20, "trials")
    ap.add_argument("--stage", type=int, default=3, help="contact stage of the ladder (0..5)")
    ap.add_argument("--first-snr", type=float, default=-10, help="SNR of the heard message")
    ap.add_argument("--noise", type=int, default=0, help="noise-only trials per contact stage")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--keep", action="store_true")
    a = ap.parse_args()

    bindir = os.path.join(a.build, "bin")
    steps = snr_steps(a.lo, a.hi, a.step) if a.per_db > 0 else []
    jobs = []
    for i, snr in enumerate(steps):
        for k in range(a.per_db):
            jobs.append((bindir, a.seed * 1000003 + i * 1009 + k, a.stage, snr, a.first_snr,
                         a.keep, a.decode_arg))
    for stage in range(len(STAGES)):
        for k in range(a.noise):
            jobs.append((bindir, a.seed * 1000003 + 500009 + stage * 10007 + k, stage, None,
                         a.first_snr, a.keep, a.decode_arg))

    print("contact ladder: own call %s, stage %d, heard message at %g dB, %d trials/step, seed %d"
          % (MYCALL, a.stage, a.first_snr, a.per_db, a.seed))
    results = seeded_wisdom.collect(run_trial, jobs, a.jobs, "contact ladder")
    if results is None:
        return 1

    if steps:
        table = []
        print("%8s %8s %8s %9s %6s %6s" % ("SNR dB", "trials", "decoded", "fraction", "false",
                                           "heard1"))
        for snr in steps:
            rs = [r for r in results if r["snr"] == snr]
            found = sum(r["found"] for r in rs)
            frac = found / len(rs) if rs else 0.0
            table.append((snr, frac))
            print("%8.1f %8d %8d %9.2f %6d %6d" % (snr, len(rs), found, frac,
                                                   sum(len(r["false"]) for r in rs),
                                                   sum(r["heard"] for r in rs)))
        p50 = fifty_percent(table)
        print("50%% point: %s" % ("%.1f dB" % p50 if p50 is not None else "not crossed in range"))
        for r in results:
            if r["snr"] is not None:
                for d in r["false"]:
                    print("  other (seed %d, %g dB): %s" % (r["seed"], r["snr"], d))
    noise = [r for r in results if r["snr"] is None]
    if noise:
        print("noise-only periods 2 and 3: %d trials" % len(noise))
        for stage in range(len(STAGES)):
            rs = [r for r in noise if r["stage"] == stage]
            print("  stage %d (nqsoprogress %d, nlasttx %d): %d trials, heard %d, false %d in"
                  " period 3, %d in period 2"
                  % (stage, STAGES[stage][0], STAGES[stage][1], len(rs),
                     sum(r["heard"] for r in rs), sum(len(r["false"]) for r in rs),
                     sum(len(r["false2"]) for r in rs)))
        for r in noise:
            for p, key in ((3, "false"), (2, "false2")):
                for d in r[key]:
                    print("  false (seed %d, stage %d, period %d): %s" % (r["seed"], r["stage"], p, d))
        print("false decodes: %d in %d noise-only periods 3, %d in %d periods 2"
              % (sum(len(r["false"]) for r in noise), len(noise),
                 sum(len(r["false2"]) for r in noise), len(noise)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
