"""FFT wisdom for the ladders' engines, planned once and copied to every job.

An engine started in a fresh data directory plans all its transforms before
it decodes, which on a quiet period costs more than the decoding.  A ladder
starts one engine per job, so run_jobs runs the first job alone with an
empty cache of its own, and every later job with a private copy of what
that first engine planned: no two engines running at once share a wisdom
file (each writes its own at exit), and none reads or writes the user's
cache.

A job gets a Seed: its `env` points zelvo-decode's cache (XDG_CACHE_HOME)
at the job's own folder; a job that passes --data DIR to zelvo-decode uses
`data_dir()` as DIR, which holds the same wisdom file.
"""

import concurrent.futures as cf
import os
import shutil
import sys
import tempfile

# The engine's wisdom file in its data directory, and the stand-in's cache
# folder under XDG_CACHE_HOME.
WISDOM_FILE = "jt9_wisdom.dat"
CACHE_FOLDER = "zelvodec"


class Seed:
    """One job's private wisdom: a cache home for zelvo-decode and a data
    directory, both under `root`."""

    def __init__(self, root):
        self.root = root
        self.env = dict(os.environ, XDG_CACHE_HOME=root)

    def cache_file(self):
        return os.path.join(self.root, CACHE_FOLDER, WISDOM_FILE)

    def data_dir(self):
        d = os.path.join(self.root, "data")
        os.makedirs(d, exist_ok=True)
        return d

    def copy_from(self, other):
        """Copies other's wisdom (cache and data directory) into this seed."""
        for mine, theirs in ((self.cache_file(), other.cache_file()),
                             (os.path.join(self.data_dir(), WISDOM_FILE),
                              os.path.join(other.root, "data", WISDOM_FILE))):
            if os.path.exists(theirs):
                os.makedirs(os.path.dirname(mine), exist_ok=True)
                shutil.copyfile(theirs, mine)


def run_jobs(fn, jobs, workers):
    """Yields fn(job, seed) for every job, in the order of jobs: the first
    job alone, planning into an empty seed, then the others on `workers`
    threads, each with a private copy of that seed.  Stopping early (a
    break or return in the caller's loop) leaves no folder behind."""
    if not jobs:
        return
    root = tempfile.mkdtemp(prefix="ladder-wisdom-")
    try:
        warm = Seed(os.path.join(root, "warm"))
        yield fn(jobs[0], warm)

        def run_one(indexed):
            k, job = indexed
            seed = Seed(os.path.join(root, "job-%d" % k))
            seed.copy_from(warm)
            try:
                return fn(job, seed)
            finally:
                shutil.rmtree(seed.root, ignore_errors=True)

        with cf.ThreadPoolExecutor(max_workers=workers) as ex:
            futures = ex.map(run_one, enumerate(jobs[1:], start=1))
            try:
                for r in futures:
                    yield r
            finally:
                # A caller that stops early cancels the jobs not yet begun.
                ex.shutdown(wait=True, cancel_futures=True)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def collect(fn, jobs, workers, who):
    """Every result of run_jobs as a list, or None at the first result that
    carries an "error" (with its "seed"), which is printed to standard
    error after `who`; the jobs not yet begun are then cancelled."""
    results = []
    for r in run_jobs(fn, jobs, workers):
        if "error" in r:
            print("%s: seed %d: %s" % (who, r["seed"], r["error"]), file=sys.stderr)
            return None
        results.append(r)
    return results
