#!/usr/bin/env python3
"""Measures scencheck against the floors it is held to, on this machine.

  run_bench.py SCENCHECK [WORKDIR] [--big] [--runs N] [--baseline OTHER_SCENCHECK]
               [--all-only] [--many] [--wine EXE_DIR [--wine-baseline OTHER_EXE_DIR]]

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
    scencheck (0.2), and with -j 1 against a shell loop over the scripts
    (0.25); both again with --no-reports, when scencheck-all knows it, which
    is to be no slower than with reports (1.05 for the noise).
The modes below run only what they name, together if given together:
  --all-only  the game-folder comparison alone;
  --many      peak memory of scencheck-all on 100,000 one-line scripts in
              one folder, with reports and with --no-reports (under 64 MiB);
  --wine      scencheck-all.exe from EXE_DIR under Wine, -j 1 and -j 15, on
              300 realistic scripts (30 MB), in a Wine prefix of its own
              under WORKDIR; --wine-baseline times OTHER_EXE_DIR's beside it
              (-j 1 at most a tenth of the baseline). SCENCHECK may be left
              out in this mode alone.
The bare entry (bare_entries.c) is the system calls one entry needs: open,
fstat to see that the path still names the run's report, write, close.
"""
import argparse
import os
import shutil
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


def knows_option(every, name):
    """Whether the program's --help names the option: an earlier build may not."""
    result = subprocess.run([every, "--help"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            check=False)
    return name.encode() in result.stdout


def ratio_line(label, a, ta, b, tb, limit):
    ratio = ta / tb
    print(f"{label}: {a:32s} {ta * 1e3:8.0f} ms  {b:24s} {tb * 1e3:8.0f} ms  ratio {ratio:5.2f} "
          f"(target <= {limit}) {'met' if ratio <= limit else 'NOT met'}")
    return ratio <= limit


def interleaved(commands, runs, cwd):
    """Runs the (name, command) pairs in turn, `runs` times; the medians by name."""
    times = {name: [] for name, _ in commands}
    for _ in range(runs):
        for name, cmd in commands:
            times[name].append(timed(cmd, os.devnull, cwd))
    return {name: statistics.median(t) for name, t in times.items()}


def bench_all(tool, work, runs):
    """scencheck-all against the shell lines that do less: list nothing,
    validate no encoding. All run in turn, `runs` times."""
    every = os.path.join(os.path.dirname(tool), "scencheck-all")
    game = os.path.join(work, "game")
    if not os.path.exists(os.path.join(game, "ev1000.txt")):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_script.py"), "game", "1000", game],
                       check=True)
    n = os.cpu_count()
    jn, j1 = "scencheck-all -j%d" % n, "scencheck-all -j 1"
    xargs, loop = "find | xargs -P%d" % n, "serial loop"
    commands = [
        (jn, [every, "-j%d" % n, game]),
        (xargs,
         ["sh", "-c", "find '%s' -name '*.txt' ! -name '*_check.txt' -print0 | "
                      "xargs -0 -P%d -n1 '%s' | cat >/dev/null" % (game, n, tool)]),
        (j1, [every, "-j", "1", game]),
        (loop,
         ["sh", "-c", "for f in '%s'/*.txt; do case $f in *_check.txt) continue;; esac; "
                      "'%s' \"$f\"; done | cat >/dev/null" % (game, tool)]),
    ]
    quiet = knows_option(every, "--no-reports")
    if quiet:
        commands += [(jn + " --no-reports", [every, "-j%d" % n, "--no-reports", game]),
                     (j1 + " --no-reports", [every, "-j", "1", "--no-reports", game])]
    else:
        print("scencheck-all does not know --no-reports: that variant is skipped")
    med = interleaved(commands, runs, work)
    label = "game folder, 1000 scripts"
    ok = ratio_line(label, jn, med[jn], xargs, med[xargs], 0.2)
    ok &= ratio_line(label, j1, med[j1], loop, med[loop], 0.25)
    if quiet:
        for ours, theirs, limit in ((jn, xargs, 0.2), (j1, loop, 0.25)):
            quiet_t = med[ours + " --no-reports"]
            ok &= ratio_line(label, ours + " --no-reports", quiet_t, theirs, med[theirs], limit)
            ok &= ratio_line(label, ours + " --no-reports", quiet_t, "with reports", med[ours], 1.05)
    return ok


def bench_many(tool, work, runs):
    """Peak memory of scencheck-all on 100,000 one-line scripts in one folder.
    /usr/bin/time gives the largest of the process and the children it waited
    for: a build that starts a check per script shows its largest process,
    one that checks in its own process shows that process."""
    every = os.path.join(os.path.dirname(tool), "scencheck-all")
    many = os.path.join(work, "many")
    if not os.path.exists(os.path.join(many, "s100000.txt")):
        os.makedirs(many, exist_ok=True)
        line = "「おはよう」\r\n".encode("cp932")
        for i in range(1, 100001):
            with open(os.path.join(many, "s%06d.txt" % i), "wb") as f:
                f.write(line)
    variants = [("with reports", [every, many])]
    if knows_option(every, "--no-reports"):
        variants.append(("--no-reports", [every, "--no-reports", many]))
    else:
        print("scencheck-all does not know --no-reports: that variant is skipped")
    ok = True
    for name, cmd in variants:
        kibs, secs = [], []
        for _ in range(runs):
            start = time.perf_counter()
            kibs.append(peak_kib(cmd, work))
            secs.append(time.perf_counter() - start)
        kib = statistics.median(kibs)
        met = kib < 64 * 1024
        ok &= met
        print(f"100,000 one-line scripts, {name:14s} peak {kib:8.0f} KiB, "
              f"{statistics.median(secs):6.1f} s (medians of {runs}) "
              f"(target < 65536 KiB) {'met' if met else 'NOT met'}")
    return ok


def wine_runner(work):
    """The words that start a Windows program under Wine in the bench's own
    prefix, set up as the tests' Windows leg does: code page 932 from a
    ja_JP.UTF-8 locale built once under WORK, no debug output, no address
    space randomisation; and a wineserver kept for the gaps between runs."""
    prefix = os.path.join(work, "wine-prefix")
    locale_dir = os.path.join(work, "locale")
    if not os.path.exists(os.path.join(locale_dir, "ja_JP.UTF-8", "LC_CTYPE")):
        os.makedirs(locale_dir, exist_ok=True)
        subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8",
                        os.path.join(locale_dir, "ja_JP.UTF-8")], check=False)
    os.makedirs(prefix, exist_ok=True)
    os.environ.update(WINEPREFIX=prefix, LOCPATH=locale_dir, LANG="ja_JP.UTF-8",
                      LC_ALL="ja_JP.UTF-8", WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    subprocess.run(["wineserver", "-p60"], check=False)
    return ["setarch", os.uname().machine, "-R", shutil.which("wine") or "wine"]


def bench_wine(exe_dir, baseline_dir, work, runs):
    """scencheck-all.exe under Wine, -j 1 and -j 15, on 300 realistic scripts;
    with a baseline, both builds in turn and their ratios."""
    game = os.path.join(work, "game300")
    if not os.path.exists(os.path.join(game, "ev0300.txt")):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_script.py"), "game", "300", game],
                       check=True)
    builds = [("this build", os.path.abspath(exe_dir))]
    if baseline_dir:
        builds.append(("baseline", os.path.abspath(baseline_dir)))
    wine = wine_runner(work)
    # The game is named relative to WORK: the Windows side sees it on the
    # drive of the current folder.
    commands = [(f"{name} -j {jobs}", wine + [os.path.join(folder, "scencheck-all.exe"), "-j", jobs,
                                              "game300"])
                for name, folder in builds for jobs in ("1", "15")]
    # One unmeasured run of each build: the prefix's first start, the
    # reports' first writing.
    for _, cmd in commands[1::2]:
        timed(cmd, os.devnull, work)
    med = interleaved(commands, runs, work)
    subprocess.run(["wineserver", "-k"], check=False)
    for name, t in med.items():
        print(f"Wine, 300 scripts (30 MB): scencheck-all.exe {name:16s} {t:7.2f} s "
              f"({t / 300 * 1e3:6.1f} ms a script, median of {runs})")
    ok = True
    if baseline_dir:
        for jobs, limit in (("1", 0.1), ("15", None)):
            ratio = med[f"this build -j {jobs}"] / med[f"baseline -j {jobs}"]
            target = "" if limit is None else (
                f" (target <= {limit}) {'met' if ratio <= limit else 'NOT met'}")
            ok &= limit is None or ratio <= limit
            print(f"Wine, -j {jobs:2s} this build / baseline: ratio {ratio:5.2f}{target}")
    return ok


def parse_args():
    parser = argparse.ArgumentParser(
        description="Times scencheck and scencheck-all against their floors and prints medians "
                    "and ratios.")
    parser.add_argument("scencheck", nargs="?", help="the scencheck to time; may be left out "
                        "with --wine alone")
    parser.add_argument("workdir", nargs="?", default="/tmp/scencheck-bench",
                        help="where the generated scripts go (default %(default)s)")
    parser.add_argument("--big", action="store_true", help="peak memory on a 1 GB script too")
    parser.add_argument("--runs", type=int, default=9, help="runs of each command (default 9)")
    parser.add_argument("--baseline", metavar="OTHER_SCENCHECK",
                        help="an earlier build of scencheck to time beside")
    parser.add_argument("--all-only", action="store_true",
                        help="the game-folder comparison of scencheck-all alone")
    parser.add_argument("--many", action="store_true",
                        help="peak memory of scencheck-all on 100,000 one-line scripts")
    parser.add_argument("--wine", metavar="EXE_DIR",
                        help="time EXE_DIR's scencheck-all.exe under Wine")
    parser.add_argument("--wine-baseline", metavar="OTHER_EXE_DIR",
                        help="with --wine: an earlier build's folder to time beside")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    if args.wine_baseline and not args.wine:
        parser.error("--wine-baseline needs --wine")
    if args.wine and not (args.all_only or args.many) and args.scencheck \
            and args.workdir == parser.get_default("workdir") and os.path.isdir(args.scencheck):
        # With --wine alone a single folder given is the work folder.
        args.workdir, args.scencheck = args.scencheck, None
    for folder in (args.wine, args.wine_baseline):
        if folder and not os.path.isfile(os.path.join(folder, "scencheck-all.exe")):
            parser.error(f"no scencheck-all.exe in {folder}")
    if args.wine and not shutil.which("wine"):
        parser.error("--wine needs wine on PATH")
    needs_tool = args.all_only or args.many or not args.wine
    if needs_tool and not args.scencheck:
        parser.error("SCENCHECK is needed but with --wine alone")
    if args.scencheck and not os.path.isfile(args.scencheck):
        parser.error(f"no such program: {args.scencheck}")
    return args


def main():
    args = parse_args()
    runs, baseline, big = args.runs, args.baseline, args.big
    work = os.path.abspath(args.workdir)
    os.makedirs(work, exist_ok=True)
    tool = os.path.abspath(args.scencheck) if args.scencheck else None
    if args.all_only or args.many or args.wine:
        ok = True
        if args.all_only:
            ok &= bench_all(tool, work, runs)
        if args.many:
            ok &= bench_many(tool, work, runs)
        if args.wine:
            ok &= bench_wine(args.wine, args.wine_baseline, work, runs)
        print("\nall targets met" if ok else "\nsome targets NOT met")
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
    try:
        main()
    except OSError as error:
        sys.exit(f"run_bench.py: {error}")
