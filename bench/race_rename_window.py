#!/usr/bin/env python3
"""Counts the in-place saves a mend loses, on this machine; not run in CI.

  race_rename_window.py SCENCHECK_ALL [--trials N] [--size BYTES] [--spread MS] [--seed S]
               [--workdir DIR]

Each trial writes a script of SIZE bytes (default 1 MB) with one fault, starts
`SCENCHECK_ALL --fix -j1 a.txt` on it, and at a moment drawn evenly over SPREAD
milliseconds (default 12) around the moment the mend usually puts the new
file in the script's place (measured first: the median of 11 runs, watching
the script's inode) saves the script in place, as an editor does (open with
truncation, one write, close). Then the script holds one of:
  saved          the author's bytes: the mend saw the save and left them;
  saved-mended   the author's bytes mended: the save came before the mend read;
  lost           the old bytes mended: the save is gone;
  other          anything else, which no mend may leave.
Prints the count of each and the median moment of the replace.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

FAULT = "＃a\r\n".encode("cp932")
MENDED = b"#a\r\n"
LINE = "「はい」\r\n".encode("cp932")


def script(size, tag):
    body = (LINE * (size // len(LINE) + 1))[:size]
    body = body[: len(body) - len(body) % len(LINE)]
    return FAULT + tag + b"\r\n" + body


def mended(bytes_):
    return MENDED + bytes_[len(FAULT):]


def write(path, bytes_, flags):
    fd = os.open(path, flags, 0o644)
    os.write(fd, bytes_)
    os.close(fd)


def replaced_at(exe, folder, old):
    """When, from the start, a run without a save replaces the script."""
    path = os.path.join(folder, "a.txt")
    write(path, old, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    inode = os.stat(path).st_ino
    start = time.perf_counter()
    run = subprocess.Popen([exe, "--fix", "-j1", "a.txt"], cwd=folder,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while os.stat(path).st_ino == inode and run.poll() is None:
        pass
    moment = time.perf_counter() - start
    run.wait()
    return moment


def trial(exe, folder, delay, old, new):
    path = os.path.join(folder, "a.txt")
    write(path, old, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    start = time.perf_counter()
    run = subprocess.Popen([exe, "--fix", "-j1", "a.txt"], cwd=folder,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while time.perf_counter() - start < delay:
        pass
    write(path, new, os.O_WRONLY | os.O_TRUNC)
    run.wait()
    with open(path, "rb") as f:
        now = f.read()
    if now == new:
        return "saved"
    if now == mended(new):
        return "saved-mended"
    if now == mended(old):
        return "lost"
    return "other"


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("exe", help="the scencheck-all to run")
    parser.add_argument("--trials", type=int, default=600, help="saves (default 600)")
    parser.add_argument("--size", type=int, default=1 << 20, help="the script's bytes (default 1 MB)")
    parser.add_argument("--spread", type=float, default=12.0, help="milliseconds the saves spread over (default 12)")
    parser.add_argument("--seed", type=int, default=23, help="of the moments drawn (default 23)")
    parser.add_argument("--workdir", default=None, help="where the scratch folder goes")
    args = parser.parse_args()
    if args.trials < 1 or args.size < 1 or not args.spread > 0:
        parser.error("--trials, --size and --spread must be more than 0")
    if not os.access(args.exe, os.X_OK) or os.path.isdir(args.exe):
        parser.error(f"no such program: {args.exe}")
    args.exe = os.path.abspath(args.exe)  # the runs start in the scratch folder
    return args


def main():
    args = parse_args()
    rng = random.Random(args.seed)
    old = script(args.size, b"old")
    new = script(args.size, b"new")
    with tempfile.TemporaryDirectory(dir=args.workdir) as folder:
        moments = sorted(replaced_at(args.exe, folder, old) for _ in range(11))
        at = moments[len(moments) // 2]
        half = args.spread / 2000
        counts = {"saved": 0, "saved-mended": 0, "lost": 0, "other": 0}
        for _ in range(args.trials):
            counts[trial(args.exe, folder, max(0.0, rng.uniform(at - half, at + half)), old, new)] += 1
    print(f"{args.trials} trials, script {args.size} bytes, replaced at {at * 1000:.1f} ms "
          f"(median of 11), saves over {args.spread} ms around it")
    for outcome, count in counts.items():
        print(f"  {outcome}: {count}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
