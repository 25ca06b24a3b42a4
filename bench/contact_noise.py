#!/usr/bin/env python3
"""Noise with a contact in progress: every line printed is false.

Each period is pure noise (zelvo-synth with no signal), decoded by a fresh
engine that is in a contact: own call W9XYZ (--mycall), a partner and his
grid (eight by default, --partners), and
the contact stage (QSO progress and the message we sent last) of one of
the six stages of contact_ladder.py.  Period i takes stage i mod 6 and
partner (i div 6) mod 8, so every partner meets every stage; its seed is
--seed + i.  Every line printed is counted and shown with what reproduces
it.

    bench/contact_noise.py --periods 1600 --modes jt65,jt65+jt9
    bench/contact_noise.py --periods 480                      # every mode
    bench/contact_noise.py --seed 530000 --mycall KB7QRT \
        --partners OK1DEF:JN79,LU5XYZ:GF05                    # other calls
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from contact_ladder import MYCALL, STAGES  # noqa: E402
from ladder import decoded_lines, synthesise, temp_wav  # noqa: E402
import seeded_wisdom  # noqa: E402

PARTNERS = [("K1ABC", "FN42"), ("PY2XX", "GG66"), ("DL1ABC", "JO62"), ("W1AW", "FN31"),
            ("JA1XYZ", "PM95"), ("VK2ABC", "QF56"), ("G4ABC", "IO91"), ("ZS6XYZ", "KG33")]
MODES = ["ft8", "ft4", "jt65", "jt9", "jt10", "jt65+jt9"]


def period_setup(i, partners):
    """(stage, (partner, grid)) of period i."""
    return i % len(STAGES), partners[(i // len(STAGES)) % len(partners)]


def decode_args(mode, stage, partner, mycall):
    nqso, nlasttx = STAGES[stage][0], STAGES[stage][1]
    his, grid = partner
    return ["--mode", mode, "--mycall", mycall, "--hiscall", his, "--hisgrid", grid,
            "--set", "nqsoprogress=%d" % nqso, "--set", "nlasttx=%d" % nlasttx]


def run_period(job, wisdom):
    bindir, mode, seed, i, keep, extra, mycall, partners = job
    stage, partner = period_setup(i, partners)
    wav = temp_wav("noise-%s-%d-" % (mode.replace("+", ""), seed))
    try:
        error = synthesise(bindir, mode, seed, wav, [])
        if error:
            return dict(error=error, seed=seed)
        cmd = ([os.path.join(bindir, "zelvo-decode")] + decode_args(mode, stage, partner, mycall) +
               extra + [wav])
        r = subprocess.run(cmd, capture_output=True, text=True, timeout=900, env=wisdom.env)
        if r.returncode != 0:
            return dict(error="zelvo-decode exit %d: %s" % (r.returncode, r.stderr.strip()),
                        seed=seed)
    finally:
        if not keep:
            os.unlink(wav)
    lines = [ln for ln in r.stdout.splitlines() if decoded_lines(ln)]
    return dict(mode=mode, seed=seed, stage=stage, partner=partner, lines=lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build", help="build folder holding bin/")
    ap.add_argument("--modes", default=",".join(MODES),
                    help="comma-separated modes (%s)" % ", ".join(MODES))
    ap.add_argument("--periods", type=int, default=480, help="noise periods per mode")
    ap.add_argument("--seed", type=int, default=120000, help="seed of period 0")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--keep", action="store_true", help="keep the WAV files")
    ap.add_argument("--decode-arg", action="append", default=[],
                    help="extra zelvo-decode argument (repeatable)")
    ap.add_argument("--mycall", default=MYCALL, help="own call")
    ap.add_argument("--partners", default=",".join("%s:%s" % p for p in PARTNERS),
                    help="comma-separated CALL:GRID of the partners")
    a = ap.parse_args()
    partners = []
    for item in a.partners.split(","):
        his, _, grid = item.partition(":")
        if not his or len(grid) != 4:
            ap.error("partner %r is not CALL:GRID" % item)
        partners.append((his, grid))

    bindir = os.path.join(a.build, "bin")
    modes = [m for m in a.modes.split(",") if m]
    for m in modes:
        if m not in MODES:
            ap.error("unknown mode %s" % m)
    print("contact noise: own call %s, %d partners x %d stages, %d periods per mode, seeds %d.."
          "%d" % (a.mycall, len(partners), len(STAGES), a.periods, a.seed,
                  a.seed + a.periods - 1))
    total = 0
    for mode in modes:
        jobs = [(bindir, mode, a.seed + i, i, a.keep, a.decode_arg, a.mycall, partners)
                for i in range(a.periods)]
        results = seeded_wisdom.collect(run_period, jobs, a.jobs, "contact noise")
        if results is None:
            return 1
        per_stage = [sum(len(r["lines"]) for r in results if r["stage"] == s)
                     for s in range(len(STAGES))]
        n = sum(per_stage)
        total += n
        print("%-9s %5d periods: %d lines  (by stage: %s)"
              % (mode, len(results), n, " ".join(str(k) for k in per_stage)))
        for r in results:
            for ln in r["lines"]:
                his, grid = r["partner"]
                print("  seed %d, %s %s, stage %d (nlasttx %d): %s"
                      % (r["seed"], his, grid, r["stage"], STAGES[r["stage"]][1], ln.rstrip()))
                print("    zelvo-synth --mode %s --seed %d -o n.wav; zelvo-decode %s n.wav"
                      % (mode, r["seed"], " ".join(decode_args(mode, r["stage"], r["partner"],
                                                             a.mycall))))
    print("false lines in all: %d" % total)
    return 0


if __name__ == "__main__":
    sys.exit(main())
