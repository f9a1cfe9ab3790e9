#!/usr/bin/env python3
"""The bench scripts' command lines: --help prints the usage and exits 0; a
missing or bad argument prints a usage line and exits 2, with no traceback.
Usage: bench_args_test.py BENCH_DIR"""
import os
import subprocess
import sys

bench = sys.argv[1]
# Each script with arguments it must refuse before doing any work.
CASES = [
    ("gen_script.py", []),
    ("gen_script.py", ["nosuchkind", "1", "out.txt"]),
    ("gen_script.py", ["faulty", "ten", "out.txt"]),
    ("gen_script.py", ["game", "1.5", "folder"]),
    ("gen_script.py", ["realistic", "inf", "out.txt"]),
    ("run_bench.py", []),
    ("run_bench.py", ["--runs", "x"]),
    ("run_bench.py", ["--no-such-option"]),
    ("lsp_bench.py", ["--size-mb", "x"]),
    ("lsp_bench.py", ["--server", os.path.join(bench, "no-such-server")]),
    ("race_stale_verdict.py", ["--trials", "0"]),
    ("race_stale_verdict.py", ["--program", os.path.join(bench, "no-such-program")]),
    ("race_rename_window.py", []),
    ("race_rename_window.py", [os.path.join(bench, "no-such-program")]),
    ("race_rename_window.py", ["/bin/true", "--trials", "0"]),
]

failures = []
for script in sorted({case[0] for case in CASES}):
    run = subprocess.run([sys.executable, os.path.join(bench, script), "--help"], capture_output=True, text=True)
    if run.returncode != 0 or not run.stdout.startswith("usage: " + script) or run.stderr:
        failures.append(f"{script} --help: status {run.returncode}, out {run.stdout[:200]!r}, err {run.stderr!r}")
for script, args in CASES:
    run = subprocess.run([sys.executable, os.path.join(bench, script)] + args, capture_output=True, text=True,
                         timeout=60)
    if run.returncode != 2 or not run.stderr.startswith("usage: ") or "Traceback" in run.stderr or run.stdout:
        failures.append(f"{script} {args}: status {run.returncode}, out {run.stdout[:200]!r}, err {run.stderr!r}")
for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
