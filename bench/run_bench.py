#!/usr/bin/env python3
"""Measures scencheck against the floors it is held to, on this machine.

  run_bench.py SCENCHECK [WORKDIR] [--big] [--runs N] [--baseline OTHER_SCENCHECK] [--all-only]

Generates the scripts once into WORKDIR (default /tmp/scencheck-bench), then
times each comparison in one run, interleaved, and prints medians and ratios:
  - realistic 100 MB scripts, CR LF and LF-only: to /dev/null against wc -l
    plus the bare cost of as many report entries as the script gives, and to
    a file against cat to the same place plus that entry cost (target 1.25);
  - fault-heavy script: time per report entry against the bare entry (1.2);
  - a 20-line script against cat (start-up, 1.5);
  - the realistic, long-line and zero-byte scripts against OTHER_SCENCHECK,
    an earlier build, when --baseline names one (no slower, 1.05 for the
    noise);
  - peak memory (/usr/bin/time -v) for 1 MB and 100 MB scripts, and 1 GB
    with --big: flat (within 10%) and under 8 MiB;
  - a game folder of 1,000 realistic scripts (about 100 MB): scencheck-all,
    found beside SCENCHECK, with -j(cores) against find | xargs -P(cores)
    scencheck, and with -j 1 against a shell loop over the scripts (1.1).
    --all-only runs this comparison alone.
The bare entry (bare_entries.c) is the system calls one entry needs: open,
fstat to see that the path still names the run's report, write, close.
"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def generate(kind, size_mb, path):
    if not os.path.exists(path):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_script.py"), kind, str(size_mb), path],
                       check=True)
    return path


def timed(cmd, stdout_path, cwd):
    with open(stdout_path, "wb") as out:
        start = time.perf_counter()
        subprocess.run(cmd, stdout=out, cwd=cwd, check=False)
        return time.perf_counter() - start


def medians(cmds, runs, cwd):
    """Runs each (command, stdout path) in turn, `runs` times; the medians."""
    times = [[] for _ in cmds]
    for _ in range(runs):
        for i, (cmd, out) in enumerate(cmds):
            times[i].append(timed(cmd, out, cwd))
    return [statistics.median(t) for t in times]


def verdict(label, ours, floor, floor_text, limit):
    ratio = ours / floor
    print(f"{label:42s} scencheck {ours * 1e3:8.2f} ms  {floor_text:28s} {floor * 1e3:8.2f} ms  "
          f"ratio {ratio:5.2f} (target <= {limit}) {'met' if ratio <= limit else 'NOT met'}")
    return ratio <= limit


def report_entries(tool, script, cwd):
    subprocess.run([tool, script], stdout=subprocess.DEVNULL, cwd=cwd, check=False)
    with open(os.path.splitext(script)[0] + "_check.txt", "rb") as f:
        return f.read().count(b"\x81\x46")  # every entry joins its label with the colon


def peak_kib(cmd, cwd):
    result = subprocess.run(["/usr/bin/time", "-v"] + cmd, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=False)
    for line in result.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split()[-1])
    raise RuntimeError("no peak memory from /usr/bin/time -v")


def bench_all(tool, work, runs):
    """scencheck-all against the shell lines that do less: list nothing,
    validate no encoding. All four run in turn, `runs` times."""
    every = os.path.join(os.path.dirname(tool), "scencheck-all")
    game = os.path.join(work, "game")
    if not os.path.exists(os.path.join(game, "ev1000.txt")):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_script.py"), "game", "1000", game],
                       check=True)
    n = os.cpu_count()
    commands = [
        ("scencheck-all -j%d" % n, [every, "-j%d" % n, game]),
        ("find | xargs -P%d" % n,
         ["sh", "-c", "find '%s' -name '*.txt' ! -name '*_check.txt' -print0 | "
                      "xargs -0 -P%d -n1 '%s' | cat >/dev/null" % (game, n, tool)]),
        ("scencheck-all -j 1", [every, "-j", "1", game]),
        ("serial loop",
         ["sh", "-c", "for f in '%s'/*.txt; do case $f in *_check.txt) continue;; esac; "
                      "'%s' \"$f\"; done | cat >/dev/null" % (game, tool)]),
        ("-j%d --no-reports" % n, [every, "-j%d" % n, "--no-reports", game]),
    ]
    times = {name: [] for name, _ in commands}
    for _ in range(runs):
        for name, cmd in commands:
            times[name].append(timed(cmd, os.devnull, work))
    medians = {name: statistics.median(t) for name, t in times.items()}
    ok = True
    # The checks run in process: far below the shell lines that start a
    # scencheck per script; without reports no slower than with them.
    for ours, theirs, target in ((0, 1, 0.2), (2, 3, 0.25), (4, 0, 1.0)):
        a, b = commands[ours][0], commands[theirs][0]
        ratio = medians[a] / medians[b]
        ok &= ratio <= target
        print(f"game folder, 1000 scripts: {a:20s} {medians[a] * 1e3:8.0f} ms  {b:20s} "
              f"{medians[b] * 1e3:8.0f} ms  ratio {ratio:5.2f} (target <= {target}) "
              f"{'met' if ratio <= target else 'NOT met'}")
    return ok


def option(name, default):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default


def main():
    values = {option("--runs", None), option("--baseline", None)}
    args = [a for a in sys.argv[1:] if not a.startswith("--") and a not in values]
    big = "--big" in sys.argv
    runs = int(option("--runs", "9"))
    baseline = option("--baseline", None)
    tool = os.path.abspath(args[0])
    work = args[1] if len(args) > 1 else "/tmp/scencheck-bench"
    os.makedirs(work, exist_ok=True)
    if "--all-only" in sys.argv:
        print("\nall targets met" if bench_all(tool, work, runs) else "\nsome targets NOT met")
        return

    r1 = generate("realistic", 1, os.path.join(work, "realistic-1mb.txt"))
    r100 = generate("realistic", 100, os.path.join(work, "realistic-100mb.txt"))
    lf100 = generate("realistic-lf", 100, os.path.join(work, "realistic-lf-100mb.txt"))
    longl = generate("longlines", 100, os.path.join(work, "longlines-100mb.txt"))
    zeros = generate("zerobytes", 100, os.path.join(work, "zerobytes-100mb.txt"))
    faulty = generate("faulty", 1, os.path.join(work, "faulty-1mb.txt"))
    small = os.path.join(work, "small-20.txt")
    with open(r1, "rb") as src, open(small, "wb") as dst:
        dst.writelines(src.readlines()[:20])
    out = os.path.join(work, "console.out")
    bare = os.path.join(work, "bare_entries")
    subprocess.run(["cc", "-O2", "-o", bare, os.path.join(HERE, "bare_entries.c")], check=True)
    bare_report = os.path.join(work, "bare_check.txt")
    ok = True

    print(f"scencheck: {tool}\nscripts:   {work}\n")
    ok &= bench_all(tool, work, runs)
    for name, path in (("realistic 100 MB, CR LF", r100), ("realistic 100 MB, LF", lf100)):
        n = report_entries(tool, path, work)
        bare_cmd = [bare, str(n), bare_report]
        ours_null, wc, ours_file, cat, entries = medians(
            [([tool, path], os.devnull), (["wc", "-l", path], os.devnull), ([tool, path], out),
             (["cat", path], out), (bare_cmd, os.devnull)], runs, work)
        ok &= verdict(f"{name}, to /dev/null", ours_null, wc + entries,
                      f"wc -l + {n} entries", 1.25)
        ok &= verdict(f"{name}, to a file", ours_file, cat + entries, f"cat + {n} entries", 1.25)

    small_ours, small_cat = medians([([tool, small], out), (["cat", small], out)], runs * 20, work)
    ok &= verdict("20-line script, to a file", small_ours, small_cat, "cat", 1.5)

    n = report_entries(tool, faulty, work)
    ours, floor = medians([([tool, faulty], os.devnull), ([bare, str(n), bare_report], os.devnull)],
                          runs, work)
    ok &= verdict(f"fault-heavy 1 MB, {n} entries", ours, floor, "bare entries", 1.2)
    print(f"{'':42s} per entry {ours / n * 1e6:6.2f} us, bare {floor / n * 1e6:6.2f} us")

    if baseline:
        other = os.path.abspath(baseline)
        for name, path in (("realistic 100 MB, CR LF", r100), ("realistic 100 MB, LF", lf100),
                           ("long lines 100 MB", longl), ("zero bytes 100 MB", zeros)):
            for dest, where in ((os.devnull, "/dev/null"), (out, "a file")):
                ours, theirs = medians([([tool, path], dest), ([other, path], dest)], runs, work)
                ok &= verdict(f"{name}, to {where}", ours, theirs, "baseline build", 1.05)

    sizes = [("1 MB", r1), ("100 MB", r100)]
    if big:
        sizes.append(("1 GB", generate("realistic", 1000, os.path.join(work, "realistic-1gb.txt"))))
    # Peak RSS varies by some 10% from run to run of the same script (where
    # the loader's pages fall): the median of several runs is compared.
    peaks = [(name, statistics.median(peak_kib([tool, path], work) for _ in range(7)))
             for name, path in sizes]
    for name, kib in peaks:
        print(f"peak memory, realistic {name:8s} {kib:8.0f} KiB (median of 7 runs)")
    spread = max(k for _, k in peaks) / min(k for _, k in peaks)
    mem_ok = spread <= 1.10 and max(k for _, k in peaks) < 8 * 1024
    ok &= mem_ok
    print(f"peak memory spread {spread:.3f} (target <= 1.10, under 8 MiB) {'met' if mem_ok else 'NOT met'}")
    print("\nall targets met" if ok else "\nsome targets NOT met")


if __name__ == "__main__":
    main()
