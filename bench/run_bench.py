#!/usr/bin/env python3
"""Measures scencheck against the floors it is held to, on this machine.

  run_bench.py SCENCHECK [WORKDIR] [--big] [--runs N] [--all-only]

Generates the scripts once into WORKDIR (default /tmp/scencheck-bench), then
times each comparison in one run, interleaved, and prints medians and ratios:
  - stdout to a file: scencheck vs cat of the same script to the same folder;
  - stdout to /dev/null: scencheck vs wc -l;
  - a 20-line script: scencheck vs cat (start-up);
  - fault-heavy script: time per report entry vs a bare open/write/close;
  - peak memory (/usr/bin/time -v) for 1 MB and 100 MB scripts, and 1 GB
    with --big.
  - a game folder of 1,000 realistic scripts (about 100 MB): scencheck-all,
    found beside SCENCHECK, with -j(cores) against find | xargs -P(cores)
    scencheck, and with -j 1 against a shell loop over the scripts.
    --all-only runs this comparison alone.
The targets: scencheck-all at most 1.1 times both shell lines; at most 1.5 times cat, 4 times wc -l, 1.2 times a bare entry,
1.5 times cat for the 20-line script, and the same peak memory (within 10%,
under 8 MiB) whatever the size.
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


def compare(label, ours, theirs, runs, stdout_path, cwd, limit):
    """Runs both commands in turn, `runs` times, and prints the medians."""
    a, b = [], []
    for _ in range(runs):
        b.append(timed(theirs, stdout_path, cwd))
        a.append(timed(ours, stdout_path, cwd))
    ma, mb = statistics.median(a), statistics.median(b)
    ratio = ma / mb
    verdict = "met" if ratio <= limit else "NOT met"
    print(f"{label:44s} scencheck {ma * 1e3:9.2f} ms  {theirs[0]:5s} {mb * 1e3:9.2f} ms  "
          f"ratio {ratio:5.2f} (target <= {limit}) {verdict}")
    return ratio <= limit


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
    ]
    times = {name: [] for name, _ in commands}
    for _ in range(runs):
        for name, cmd in commands:
            times[name].append(timed(cmd, os.devnull, work))
    medians = {name: statistics.median(t) for name, t in times.items()}
    ok = True
    for ours, theirs in ((0, 1), (2, 3)):
        a, b = commands[ours][0], commands[theirs][0]
        ratio = medians[a] / medians[b]
        ok &= ratio <= 1.1
        print(f"game folder, 1000 scripts: {a:20s} {medians[a] * 1e3:8.0f} ms  {b:20s} "
              f"{medians[b] * 1e3:8.0f} ms  ratio {ratio:5.2f} (target <= 1.1) "
              f"{'met' if ratio <= 1.1 else 'NOT met'}")
    return ok


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    big = "--big" in sys.argv
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 7
    tool = os.path.abspath(args[0])
    work = args[1] if len(args) > 1 and args[1] != str(runs) else "/tmp/scencheck-bench"
    os.makedirs(work, exist_ok=True)
    if "--all-only" in sys.argv:
        print("\nall targets met" if bench_all(tool, work, runs) else "\nsome targets NOT met")
        return

    r1 = generate("realistic", 1, os.path.join(work, "realistic-1mb.txt"))
    r100 = generate("realistic", 100, os.path.join(work, "realistic-100mb.txt"))
    longl = generate("longlines", 100, os.path.join(work, "longlines-100mb.txt"))
    faulty = generate("faulty", 1, os.path.join(work, "faulty-1mb.txt"))
    small = os.path.join(work, "small-20.txt")
    with open(r1, "rb") as src, open(small, "wb") as dst:
        dst.writelines(src.readlines()[:20])
    out = os.path.join(work, "console.out")
    ok = True

    print(f"scencheck: {tool}\nscripts:   {work}\n")
    ok &= bench_all(tool, work, runs)
    for name, path in (("realistic 100 MB", r100), ("long lines 100 MB", longl)):
        ok &= compare(f"{name}, stdout to a file", [tool, path], ["cat", path], runs, out, work, 1.5)
        ok &= compare(f"{name}, stdout to /dev/null", [tool, path], ["wc", "-l", path], runs,
                      os.devnull, work, 4.0)
    ok &= compare("20-line script, stdout to a file", [tool, small], ["cat", small], runs * 20, out,
                  work, 1.5)

    # Fault-heavy: every entry needs its own open, write and close.
    subprocess.run([tool, faulty], stdout=subprocess.DEVNULL, cwd=work, check=False)
    report = os.path.splitext(faulty)[0] + "_check.txt"
    with open(report, "rb") as f:
        data = f.read()
    entries = data.count(b"\x81\x46")  # every entry joins its label with the colon
    bare = os.path.join(work, "bare_entries")
    if not os.path.exists(bare):
        subprocess.run(["cc", "-O2", "-o", bare, os.path.join(HERE, "bare_entries.c")], check=True)
    bare_report = os.path.join(work, "bare_check.txt")
    ours, floor = [], []
    for _ in range(runs):
        if os.path.exists(bare_report):
            os.remove(bare_report)
        floor.append(timed([bare, str(entries), bare_report], os.devnull, work))
        ours.append(timed([tool, faulty], os.devnull, work))
    mo, mf = statistics.median(ours), statistics.median(floor)
    ratio = mo / mf
    ok &= ratio <= 1.2
    print(f"{'fault-heavy 1 MB, ' + str(entries) + ' entries':44s} per entry {mo / entries * 1e6:6.2f} us  "
          f"bare {mf / entries * 1e6:6.2f} us  ratio {ratio:5.2f} (target <= 1.2) "
          f"{'met' if ratio <= 1.2 else 'NOT met'}")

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
