#!/usr/bin/env python3
"""Sensitivity ladder: decode fraction against SNR, through the real engine.

For every SNR step it synthesises seeded periods with zelvo-synth (several
separated signals of random messages at random offsets), decodes each
period through zelvo-decode and the engine, and counts the transmitted
messages found and the decodes that match nothing sent (false decodes).
Noise-only periods (--noise N) count false decodes alone.

    bench/ladder.py --mode ft8 --from -24 --to -16 --per-db 10
    bench/ladder.py --mode ft8 --mycall K1ABC      # every signal addressed to K1ABC
    bench/ladder.py --mode ft8 --noise 20 --per-db 0
    bench/ladder.py --mode jt65 --gain 10           # the same periods at noise rms 1000

Prints a table (decode fraction per step, and the mean reported minus true
SNR of the decodes), the 50% point by linear interpolation, the false-decode
count, and writes a CSV with --csv FILE.  --gain scales the 16-bit audio
(noise rms 100) before decoding: every figure is a ratio, so the same
periods must give the same lines at any receive level.
Every period's seed is derived from --seed, so a run can be repeated.

A mode is one entry of MODES: its period, band, signal width, time-offset
range and message generator.  zelvo-synth must know the mode (--mode NAME)
and take "FREQ DT SNR MESSAGE" signals; zelvo-decode must know it too.
"""

import argparse
import csv
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import wave
from array import array

import seeded_wisdom

LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
DIGITS = "0123456789"


def random_call(rng):
    """A standard call: one or two prefix characters, a digit, 1-3 letters."""
    pfx = rng.choice(["K", "W", "N", "G", "F", "I", "DL", "JA", "VK", "PY", "EA", "OH",
                      "SM", "UA", "ZL", "LU", "VE", "KB", "WA", "ON"])
    return pfx + rng.choice(DIGITS[1:]) + "".join(rng.choice(LETTERS) for _ in range(rng.randint(1, 3)))


def random_grid(rng):
    return rng.choice(LETTERS[:18]) + rng.choice(LETTERS[:18]) + rng.choice(DIGITS) + rng.choice(DIGITS)


def random_report(rng):
    r = rng.randint(-24, 10)
    return ("+" if r >= 0 else "-") + "%02d" % abs(r)


def exchange(rng, kind, c1, c2, grid):
    """Message kind 0..5 from c2 to c1 in a contact: grid (drawn by grid(rng)),
    report, R and report, RRR, RR73, 73."""
    if kind == 0:
        return "%s %s %s" % (c1, c2, grid(rng))
    if kind == 1:
        return "%s %s %s" % (c1, c2, random_report(rng))
    if kind == 2:
        return "%s %s R%s" % (c1, c2, random_report(rng))
    if kind == 3:
        return "%s %s RRR" % (c1, c2)
    if kind == 4:
        return "%s %s RR73" % (c1, c2)
    return "%s %s 73" % (c1, c2)


def messages_77(rng, mycall):
    """A random FT8/FT4 message of a common kind."""
    c1 = mycall or random_call(rng)
    c2 = random_call(rng)
    kind = rng.randrange(8 if mycall is None else 6)
    if kind <= 5:
        return exchange(rng, kind, c1, c2, random_grid)
    if kind == 6:
        return "CQ %s %s" % (c2, random_grid(rng))
    words = ["TNX", "BOB", "73", "GL", "QSL", "FB", "OM", "UR", "5W", "DIPOLE"]
    text = ""
    while True:
        w = rng.choice(words)
        if len(text) + len(w) + (1 if text else 0) > 13:
            break
        text = (text + " " + w).strip()
    return text


def random_grid72(rng):
    """A grid the 72-bit format sends as itself: the northernmost row R and
    the southernmost row A (which shares codes with reports and compound
    calls) are left out."""
    return rng.choice(LETTERS[:18]) + rng.choice(LETTERS[1:17]) + rng.choice(DIGITS) + rng.choice(DIGITS)


def write_call3(path, n, seed):
    """A CALL3.TXT of n random calls with grids; the same seed gives the same list."""
    rng = random.Random(seed)
    seen = set()
    with open(path, "w") as f:
        f.write("// call list for the ladders\n")
        while len(seen) < n:
            c = random_call(rng)
            if len(c) > 6 or c in seen:
                continue
            seen.add(c)
            f.write("%s,%s,,\n" % (c, random_grid72(rng)))


def listed_calls(call3):
    """The calls of a CALL3.TXT."""
    with open(call3) as f:
        return [line.split(",")[0] for line in f if not line.startswith("//")]


def write_allcall7(path, calls):
    with open(path, "w") as f:
        f.writelines("%s,\n" % c for c in calls)


def own_data_dir(wisdom, datadir):
    """A job's data directory: its own wisdom file (engines running at
    once must not share one) beside the common CALL3.TXT of datadir."""
    own = wisdom.data_dir()
    call3 = os.path.join(own, "CALL3.TXT")
    if not os.path.exists(call3):
        try:
            os.link(os.path.join(datadir, "CALL3.TXT"), call3)
        except OSError:
            shutil.copyfile(os.path.join(datadir, "CALL3.TXT"), call3)
    return own


def messages_72(rng, mycall):
    """A random JT65/JT9 message of a common kind."""
    c1 = mycall or random_call(rng)
    c2 = random_call(rng)
    kind = rng.randrange(5 if mycall is None else 4)
    if kind <= 3:
        return exchange(rng, kind, c1, c2, random_grid72)
    return "CQ %s %s" % (c2, random_grid72(rng))


def superfox_frame(rng, snr, beside):
    """One SuperFox frame to 3-9 Hounds (RR73 or reports, sometimes CQ and a
    signature) and `beside` ordinary FT8 signals, with the lines a receiver
    prints for the frame.  A frame counts as decoded when every line is."""
    fox = random_call(rng)
    hounds = []
    calls = set([fox])
    nhounds = rng.randint(3, 9)
    while len(hounds) < nhounds:
        c = random_call(rng)
        if c in calls:
            continue
        calls.add(c)
        nrep = sum(1 for h in hounds if h[1] != "RR73")
        rep = "RR73" if nrep >= 4 or rng.random() < 0.5 else "%+03d" % rng.randint(-18, 12)
        hounds.append((c, rep))
    cq = rng.random() < 0.3
    sig = rng.randrange(1 << 20) if rng.random() < 0.5 else 0
    text = fox + "".join(" %s %s" % h for h in hounds) + (" CQ" if cq else "") + " SIG=%d" % sig
    rr = [h for h in hounds if h[1] == "RR73"]
    late = [h for h in hounds if h[1] != "RR73"] + rr[5:]
    lines = ["%s %s RR73" % (h[0], fox) for h in rr[:5]]
    lines += ["%s %s %s" % (h[0], fox, h[1]) for h in late]
    if cq:
        lines.append("CQ %s" % fox)
    lines.append("$VERIFY$ %s %s" % (fox, "%06d" % sig if sig < 1000000 else str(sig)))
    # The receiver searches +-10 Hz around the QSO frequency first (750 Hz
    # in zelvo-decode --mode superfox) and widens only when that finds no
    # sync; a Fox sits on the frequency the operator tuned to.
    f = round(rng.uniform(742, 758), 1)
    signals = [(f, round(rng.uniform(-0.5, 1.0), 2), snr, text)]
    # Ordinary FT8 signals from 500 to 2500 Hz, strong enough to decode.
    for k in range(beside):
        lo = 500 + k * 2000 / beside
        signals.append(("ft8 %g" % round(lo + rng.uniform(0, 2000 / beside - 60), 1),
                        round(rng.uniform(-0.5, 1.0), 2), rng.randint(-12, 5),
                        messages_77(rng, None)))
    return signals, [normalised(l) for l in lines]


# width: occupied bandwidth [Hz]; signals are placed at least 2 widths apart.
MODES = {
    "ft8": dict(fmin=300, fmax=2700, width=50, dt=(-0.5, 1.0), message=messages_77,
                decode_args=[]),
    # JT65 without hints: the ladder measures plain soft-decision decoding.
    "jt65": dict(fmin=300, fmax=2700, width=180, dt=(-0.5, 1.5), message=messages_72,
                 decode_args=["--set", "lhint=0"]),
    # The 4.94-s frame must end inside the 6.05 s the front end hands over.
    "ft4": dict(fmin=300, fmax=2700, width=90, dt=(-0.4, 0.6), message=messages_77,
                decode_args=[]),
    # One frame per period: --signals gives the ordinary FT8 signals beside it.
    "superfox": dict(frame=superfox_frame, decode_args=[]),
    "jt9": dict(fmin=300, fmax=2700, width=16, dt=(-1.0, 1.5), message=messages_72,
                decode_args=["--set", "lhint=0"]),
    "jt10": dict(fmin=300, fmax=2700, width=70, dt=(-1.0, 1.5), message=messages_72,
                 decode_args=["--set", "lhint=0"]),
}


def place_signals(rng, mode, n):
    """n tone-0 frequencies, separated by at least two signal widths."""
    m = MODES[mode]
    span = m["fmax"] - m["fmin"] - m["width"]
    slot = span / n
    if slot < 2 * m["width"]:
        raise SystemExit("ladder: %d %s signals do not fit between %d and %d Hz"
                         % (n, mode, m["fmin"], m["fmax"]))
    freqs = []
    for k in range(n):
        lo = m["fmin"] + k * slot
        freqs.append(round(lo + rng.uniform(0, slot - 2 * m["width"]), 1))
    return freqs


def normalised(text):
    return " ".join(text.upper().split())


def add_ladder_args(ap, lo, hi, per_db, unit):
    """The options every ladder takes: the build, the SNR steps, `unit`s per
    step, the seed and extra decoder arguments."""
    ap.add_argument("--build", default="build", help="build folder holding bin/")
    ap.add_argument("--from", dest="lo", type=float, default=lo)
    ap.add_argument("--to", dest="hi", type=float, default=hi)
    ap.add_argument("--step", type=float, default=1)
    ap.add_argument("--per-db", type=int, default=per_db, help="%s per SNR step" % unit)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--decode-arg", action="append", default=[],
                    help="extra zelvo-decode argument (repeatable)")


def snr_steps(lo, hi, step):
    """lo, lo + step, ... up to hi (inclusive), rounded to 0.01 dB."""
    steps = []
    s = lo
    while s <= hi + 1e-9:
        steps.append(round(s, 2))
        s += step
    return steps


def temp_wav(prefix):
    """A new empty WAV path; the caller removes it."""
    fd, wav = tempfile.mkstemp(suffix=".wav", prefix=prefix)
    os.close(fd)
    return wav


def synthesise(bindir, mode, seed, wav, signals):
    """Writes one period holding signals ((freq, dt, snr, message) tuples;
    a freq given as text carries a prefix such as "ft8 1500") to wav.
    Returns None, or the reason zelvo-synth failed."""
    cmd = [os.path.join(bindir, "zelvo-synth"), "--mode", mode, "--seed", str(seed), "-o", wav]
    cmd += [("%s %g %g %s" if isinstance(s[0], str) else "%g %g %g %s") % s for s in signals]
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        return "zelvo-synth: " + r.stderr.strip()
    return None


# A decoded line: period time (4 or 6 digits), SNR, DT, frequency, marker,
# then the 26 message columns and a flag.
LINE = re.compile(r"^(\d{4}|\d{6})\s*(-?\d+)\s+(-?\d+\.\d)\s+(\d+)\s(.)\s(.*)$")


def decoded_lines(stdout):
    """(reported SNR, normalised message) of every decoded line."""
    out = []
    for line in stdout.splitlines():
        if line.startswith("<"):
            continue
        m = LINE.match(line)
        if m:
            out.append((int(m.group(2)), normalised(m.group(6)[:26])))
    return out


def decoded_messages(stdout):
    return [text for _, text in decoded_lines(stdout)]


def scale_wav(wav, gain):
    """Multiplies the 16-bit samples of wav by gain (rounded, clipped): the
    same period as a station with another receive level would hand over."""
    with wave.open(wav, "rb") as w:
        params = w.getparams()
        samples = array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        samples.byteswap()
    clipped = 0
    for i, x in enumerate(samples):
        y = int(round(x * gain))
        if y > 32767 or y < -32768:
            clipped += 1
            y = max(-32768, min(32767, y))
        samples[i] = y
    if sys.byteorder != "little":
        samples.byteswap()
    with wave.open(wav, "wb") as w:
        w.setparams(params)
        w.writeframes(samples.tobytes())
    return clipped


def matches(decoded, sent):
    """A decoded text matches a sent message shown in the 26 message columns;
    a short trailing mark (a-priori or hint annotation) is allowed."""
    want = normalised(sent)[:26].rstrip()
    if decoded == want:
        return True
    if decoded.startswith(want + " "):
        return len(decoded) - len(want) <= 4
    return False


def run_period(job, wisdom):
    bindir, mode, seed, snr, nsig, mycall, extra, keep, known, gain, defaults, lists = job
    rng = random.Random(seed)
    m = MODES[mode]
    signals = []
    expected = None
    if "frame" in m:
        if snr is not None:
            signals, expected = m["frame"](rng, snr, nsig)
    elif nsig > 0:
        for f in place_signals(rng, mode, nsig):
            dt = round(rng.uniform(*m["dt"]), 2)
            signals.append((f, dt, snr, m["message"](rng, mycall)))
    wav = temp_wav("ladder-%s-" % mode)
    try:
        error = synthesise(bindir, mode, seed, wav, signals)
        if error:
            return dict(error=error, seed=seed)
        if gain != 1.0 and scale_wav(wav, gain):
            return dict(error="--gain %g clips the audio" % gain, seed=seed)
        cmd = [os.path.join(bindir, "zelvo-decode"), "--mode", mode]
        cmd += (m["decode_args"] if not defaults else []) + extra
        if mycall:
            cmd += ["--mycall", mycall]
        if lists:
            # The station's call lists: ALLCALL7.TXT in the share
            # directory, CALL3.TXT in the data directory.
            cmd += ["--data", own_data_dir(wisdom, lists)]
        share = tempfile.mkdtemp(prefix="ladder-share-") if known else None
        if share:
            # The operator's call list knows every station on the air.
            calls = sorted({w for s in signals for w in s[3].split() if any(c.isdigit() for c in w)
                            and any(c.isalpha() for c in w) and len(w) >= 3})
            if lists:
                calls = listed_calls(os.path.join(lists, "CALL3.TXT")) + calls
            write_allcall7(os.path.join(share, "ALLCALL7.TXT"), calls)
            cmd += ["--share", share]
        elif lists:
            cmd += ["--share", lists]
        cmd.append(wav)
        try:
            r = subprocess.run(cmd, capture_output=True, text=True, timeout=600, env=wisdom.env)
        finally:
            if share:
                for n in os.listdir(share):
                    os.unlink(os.path.join(share, n))
                os.rmdir(share)
        if r.returncode != 0:
            return dict(error="zelvo-decode exit %d: %s" % (r.returncode, r.stderr.strip()),
                        seed=seed)
    finally:
        if not keep:
            os.unlink(wav)
    lines = decoded_lines(r.stdout)
    decoded = [text for _, text in lines]
    if expected is not None or "frame" in m:
        expected = expected or []
        false = [(n, d) for n, d in lines if d not in expected]
        found = 1 if expected and all(e in decoded for e in expected) else 0
        return dict(seed=seed, snr=snr, sent=1 if expected else 0, found=found, false=false,
                    wav=wav)
    sent = [s[3] for s in signals]
    found = sum(1 for s in sent if any(matches(d, s) for d in decoded))
    # (reported SNR, text) of every decode that matches nothing sent.
    false = [(n, d) for n, d in lines if not any(matches(d, s) for s in sent)]
    # Reported minus true SNR of every decode of a sent message.
    snr_err = [n - snr for n, d in lines if any(matches(d, s) for s in sent)]
    return dict(seed=seed, snr=snr, sent=len(sent), found=found, false=false, wav=wav,
                snr_err=snr_err)


def fifty_percent(rows):
    """SNR where the decode fraction crosses 0.5, interpolated; None if it never
    crosses upward within the ladder (including when already above 50% at the
    lowest step)."""
    rows = sorted(rows, key=lambda r: r[0])
    for (s0, f0), (s1, f1) in zip(rows, rows[1:]):
        if f0 < 0.5 <= f1:
            return s0 + (0.5 - f0) * (s1 - s0) / (f1 - f0)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--mode", default="ft8", choices=sorted(MODES))
    add_ladder_args(ap, -24, -16, 10, "periods")
    ap.add_argument("--signals", type=int, default=8, help="signals per period")
    ap.add_argument("--noise", type=int, default=0, help="noise-only periods")
    ap.add_argument("--mycall", help="address every signal to this call and decode as it")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--csv", help="write the table as CSV here")
    ap.add_argument("--keep", action="store_true", help="keep the WAV files (paths printed)")
    ap.add_argument("--known-calls", action="store_true",
                    help="give the engine a call list holding every call sent")
    ap.add_argument("--gain", type=float, default=1.0,
                    help="scale the audio (noise rms 100) by this factor before decoding")
    ap.add_argument("--defaults", action="store_true",
                    help="decode with the engine's default settings (JT65, JT9 and JT10 hints on)")
    ap.add_argument("--call-list", type=int, default=0, metavar="N",
                    help="give the engine call lists of N random calls (ALLCALL7.TXT, CALL3.TXT)")
    a = ap.parse_args()

    bindir = os.path.join(a.build, "bin")
    lists = None
    if a.call_list:
        lists = tempfile.mkdtemp(prefix="ladder-lists-")
        write_call3(os.path.join(lists, "CALL3.TXT"), a.call_list, a.seed)
        write_allcall7(os.path.join(lists, "ALLCALL7.TXT"),
                       listed_calls(os.path.join(lists, "CALL3.TXT")))
    try:
        return run_ladder(a, bindir, lists)
    finally:
        if lists:
            shutil.rmtree(lists)


def run_ladder(a, bindir, lists):
    steps = snr_steps(a.lo, a.hi, a.step)
    jobs = []
    for i, snr in enumerate(steps):
        for k in range(a.per_db):
            jobs.append((bindir, a.mode, a.seed * 1000003 + i * 1009 + k, snr, a.signals,
                         a.mycall, a.decode_arg, a.keep, a.known_calls, a.gain, a.defaults, lists))
    for k in range(a.noise):
        jobs.append((bindir, a.mode, a.seed * 1000003 + 999983 + k, None, 0, a.mycall,
                     a.decode_arg, a.keep, a.known_calls, a.gain, a.defaults, lists))

    print("ladder: mode %s, %d signals/period, %d periods/step, seed %d%s%s%s%s"
          % (a.mode, a.signals, a.per_db, a.seed, ", mycall " + a.mycall if a.mycall else "",
             ", audio x%g" % a.gain if a.gain != 1.0 else "",
             ", default settings" if a.defaults else "",
             ", call lists of %d calls" % a.call_list if a.call_list else ""))
    results = []
    for r in seeded_wisdom.run_jobs(run_period, jobs, a.jobs):
        if "error" in r:
            print("ladder: period seed %d: %s" % (r["seed"], r["error"]), file=sys.stderr)
            return 1
        results.append(r)
        if a.keep:
            print("  kept %s" % r["wav"])

    table = []
    print("%8s %8s %8s %9s %6s %9s" % ("SNR dB", "sent", "decoded", "fraction", "false",
                                         "SNR err"))
    for snr in steps:
        rs = [r for r in results if r["snr"] == snr]
        sent = sum(r["sent"] for r in rs)
        found = sum(r["found"] for r in rs)
        false = sum(len(r["false"]) for r in rs)
        frac = found / sent if sent else 0.0
        errs = [e for r in rs for e in r.get("snr_err", [])]
        table.append((snr, sent, found, frac, false))
        # Mean reported minus true SNR of the decodes (reports stop at -30 dB).
        err = "%+9.1f" % (sum(errs) / len(errs)) if errs else "%9s" % "-"
        print("%8.1f %8d %8d %9.2f %6d %s" % (snr, sent, found, frac, false, err))
    noise = [r for r in results if r["snr"] is None]
    noise_false = sum(len(r["false"]) for r in noise)
    all_false = [(r["seed"], f) for r in results for f in r["false"] if r["snr"] is not None]
    p50 = fifty_percent([(t[0], t[3]) for t in table])
    print("50%% point: %s" % ("%.1f dB" % p50 if p50 is not None else "not crossed in range"))
    print("false decodes: %d in signal periods, %d in %d noise-only periods (%d with lines)"
          % (len(all_false), noise_false, len(noise), sum(1 for r in noise if r["false"])))
    # Every noise line, then up to 20 of the signal periods'.
    shown = [(r["seed"], f) for r in noise for f in r["false"]] + all_false[:20]
    for seed, (n, d) in shown:
        print("  false (seed %d, %d dB): %s" % (seed, n, d))
    if a.csv:
        with open(a.csv, "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(["mode", "snr_db", "sent", "decoded", "fraction", "false"])
            for t in table:
                w.writerow([a.mode, t[0], t[1], t[2], "%.3f" % t[3], t[4]])
            if noise:
                w.writerow([a.mode, "noise", 0, 0, "", noise_false])
    return 0


if __name__ == "__main__":
    sys.exit(main())
