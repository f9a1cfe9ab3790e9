#!/usr/bin/env python3
"""Races an author's save against scencheck-all --fix, and counts what came of it.

  race_stale_verdict.py [--program SCENCHECK_ALL] [--trials N] [--size-mb N] [--seed N] [--work DIR]

A realistic Shift-JIS script of SIZE_MB (default 10) with faults is mended
by `scencheck-all --fix --no-reports a.txt`; at a random moment of the run
(drawn from 0 to the run's own median time) the author saves the same text
as UTF-8, which is not Shift-JIS, in place (truncated and rewritten) or by
rename (a new file renamed over the script), N trials each way (default
120). Each trial ends as one of:
  clean-but-mended  the saved UTF-8 bytes were mended, and the run reported
                    them clean with status 0: the verdict was stale
  lost              the script holds the old bytes mended: the save is gone
  kept              the script holds the saved bytes; the run said either
                    "not mended: the script changed while it was being
                    mended", or refused them as not Shift-JIS, or mended the
                    old bytes before the save landed over them
  other             anything else (printed)
and, for the trials whose save landed before the run ended, how many runs
warned that the script looks saved as UTF-8, how many ended with status 0
and no such warning, and of those how many had mended the old bytes first
(the save landed on the mended script after the check had read it; the
rest read an in-place save while it was being written), and the statuses.
Not part of the suite: it takes a minute or two. The work folder defaults
to /tmp/scencheck-race.
"""
import argparse
import collections
import os
import random
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default="build/default/scencheck-all", help="the scencheck-all to run")
    parser.add_argument("--trials", type=int, default=120, help="trials each way (default 120)")
    parser.add_argument("--size-mb", type=int, default=10, help="the script's size in MB (default 10)")
    parser.add_argument("--seed", type=int, default=23, help="of the moments drawn (default 23)")
    parser.add_argument("--work", default="/tmp/scencheck-race", help="the work folder")
    args = parser.parse_args()
    if args.trials < 1 or args.size_mb < 1:
        parser.error("--trials and --size-mb must be at least 1")
    if not os.access(args.program, os.X_OK) or os.path.isdir(args.program):
        parser.error(f"no such program: {args.program} (build it with cmake --build --preset default, or name it "
                     "with --program)")
    return args


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run_fix(program, folder):
    return subprocess.Popen([program, "--fix", "--no-reports", "a.txt"], cwd=folder, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def save_in_place(path, data):
    with open(path, "r+b") as f:
        f.truncate(0)
        f.write(data)


def save_by_rename(path, data):
    write(path + ".new", data)
    os.replace(path + ".new", path)


class Texts:
    """The script, its text saved as UTF-8, and what --fix makes of it."""

    def __init__(self, args):
        os.makedirs(args.work, exist_ok=True)
        source = os.path.join(args.work, f"realistic-{args.size_mb}.txt")
        if not os.path.exists(source):
            subprocess.run([sys.executable, os.path.join(HERE, "gen_script.py"), "realistic", str(args.size_mb),
                            source], check=True)
        self.before = read(source)
        self.utf8 = self.before.decode("cp932").encode("utf-8")
        self.folder = os.path.join(args.work, "trial")
        os.makedirs(self.folder, exist_ok=True)
        self.script = os.path.join(self.folder, "a.txt")
        times = []
        for _ in range(5):
            write(self.script, self.before)
            start = time.perf_counter()
            run = run_fix(args.program, self.folder)
            run.communicate()
            times.append(time.perf_counter() - start)
        self.mended = read(self.script)
        self.span = statistics.median(times)
        if self.mended == self.before:
            sys.exit("race_stale_verdict.py: the mend changed nothing: no race to run")


def outcome(texts, now, out, status):
    if now == texts.utf8:
        return "kept"
    if now == texts.mended:
        return "lost"
    if status == 0 and b"warning:" not in out:
        return "clean-but-mended"
    return "other"


def trial(args, texts, save, rng):
    write(texts.script, texts.before)
    run = run_fix(args.program, texts.folder)
    time.sleep(rng.uniform(0, texts.span))
    late = run.poll() is not None
    save(texts.script, texts.utf8)
    out, err = run.communicate()
    now = read(texts.script)
    return late, outcome(texts, now, out, run.returncode), out + err, run.returncode


def race(args, texts, name, save, rng):
    counts = collections.Counter()
    statuses = collections.Counter()
    for _ in range(args.trials):
        late, what, out, status = trial(args, texts, save, rng)
        if late:
            counts["after the run"] += 1
            continue
        counts[what] += 1
        statuses[status] += 1
        if b"changed while it was being mended" in out:
            counts['said "changed while mended"'] += 1
        if b"not saved as Shift-JIS" in out:
            counts["refused as not Shift-JIS"] += 1
        if b"looks saved as UTF-8" in out:
            counts["warned: looks saved as UTF-8"] += 1
        elif status == 0:
            counts["status 0, no UTF-8 warning"] += 1
            if b": mended: " in out:
                counts["  of which the old bytes mended"] += 1
        if what == "other":
            print(f"{name}: other, status {status}:\n{out.decode('utf-8', 'replace')[:2000]}")
    print(f"{name}: {args.trials} trials")
    for key in ("clean-but-mended", "lost", "kept", "other", "after the run", 'said "changed while mended"',
                "refused as not Shift-JIS", "warned: looks saved as UTF-8", "status 0, no UTF-8 warning",
                "  of which the old bytes mended"):
        print(f"  {key:32} {counts[key]}")
    print("  statuses (saves within the run)  " + ", ".join(f"{s}: {n}" for s, n in sorted(statuses.items())))


def main():
    args = parse_args()
    args.program = os.path.abspath(args.program)
    texts = Texts(args)
    print(f"{len(texts.before)} bytes, a whole run {texts.span * 1000:.0f} ms (median of 5)")
    rng = random.Random(args.seed)
    race(args, texts, "in place", save_in_place, rng)
    race(args, texts, "by rename", save_by_rename, rng)


if __name__ == "__main__":
    main()
