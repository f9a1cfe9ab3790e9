#!/usr/bin/env python3
"""Times scencheck-all --lsp on a large script, as an editor would see it.

Starts the server, opens a generated script (gen_script.py's realistic
kind, turned to UTF-8 as an editor holds it), then changes one line in the
middle again and again and times each change until the publishDiagnostics
of its version arrives. Last it reads the server's peak resident memory
(VmHWM, Linux only) and ends it with shutdown and exit. With
--full-width-marks every line starts with a ＃, a finding a line: what the
limit on a publish's diagnostics is for.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def frame(message):
    body = json.dumps(message, ensure_ascii=False).encode("utf-8")
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


class Server:
    def __init__(self, exe):
        self.proc = subprocess.Popen([exe, "--lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.published = {}  # version -> arrival time
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.proc.stdout
        while True:
            header = b""
            while not header.endswith(b"\r\n\r\n"):
                byte = out.read(1)
                if not byte:
                    return
                header += byte
            length = int(header.split(b":")[1].split(b"\r\n")[0])
            body = out.read(length)
            now = time.perf_counter()
            message = json.loads(body)
            if message.get("method") == "textDocument/publishDiagnostics":
                with self.cond:
                    self.published[message["params"].get("version")] = (now, message, length)
                    self.cond.notify_all()
            elif "id" in message:
                with self.cond:
                    self.published[("response", message["id"])] = (now, message, length)
                    self.cond.notify_all()

    def send(self, message):
        self.proc.stdin.write(frame(message))
        self.proc.stdin.flush()

    def wait(self, key, timeout=60):
        with self.cond:
            if not self.cond.wait_for(lambda: key in self.published, timeout):
                sys.exit("no answer for %r within %d s" % (key, timeout))
            return self.published[key]

    def peak_kib(self):
        try:
            with open("/proc/%d/status" % self.proc.pid) as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None


def make_text(size_mb):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "script.txt")
        subprocess.run([sys.executable, os.path.join(HERE, "gen_script.py"), "realistic", str(size_mb), path],
                       check=True)
        with open(path, "rb") as script:
            sjis = script.read()
            return sjis.decode("cp932"), len(sjis)


def with_full_width_marks(text):
    return "".join("\uff03" + line for line in text.splitlines(keepends=True))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--server", default="build/default/scencheck-all", help="the scencheck-all to run")
    parser.add_argument("--size-mb", type=int, default=10, help="the script's size in MB (default 10)")
    parser.add_argument("--changes", type=int, default=20, help="changes to time (default 20)")
    parser.add_argument("--full-width-marks", action="store_true", help="start every line with a full-width #")
    args = parser.parse_args()
    if args.size_mb < 1 or args.changes < 1:
        parser.error("--size-mb and --changes must be at least 1")
    if not os.access(args.server, os.X_OK) or os.path.isdir(args.server):
        parser.error(f"no such program: {args.server} (build it with cmake --build --preset default, or name it "
                     "with --server)")

    text, sjis_size = make_text(args.size_mb)
    if args.full_width_marks:
        text = with_full_width_marks(text)
    size = len(text.encode("utf-8"))
    lines = text.count("\n")
    uri = "file:///bench/script.txt"
    server = Server(args.server)
    server.send({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}})
    server.wait(("response", 1))
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    start = time.perf_counter()
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "scenario", "version": 1, "text": text}}})
    opened, first, first_bytes = server.wait(1)
    del text
    findings = len(first["params"]["diagnostics"])
    times = []
    for version in range(2, args.changes + 2):
        line = lines // 2 + version
        change = {"range": {"start": {"line": line, "character": 0}, "end": {"line": line, "character": 0}},
                  "text": "x" if version % 2 == 0 else ""}
        if version % 2 == 1:  # take the x out again
            change["range"]["end"]["character"] = 1
        sent = time.perf_counter()
        server.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                     "params": {"textDocument": {"uri": uri, "version": version}, "contentChanges": [change]}})
        arrived, _, _ = server.wait(version)
        times.append((arrived - sent) * 1000)
    peak = server.peak_kib()
    server.send({"jsonrpc": "2.0", "id": 2, "method": "shutdown"})
    server.wait(("response", 2))
    server.send({"jsonrpc": "2.0", "method": "exit"})
    status = server.proc.wait(timeout=30)

    mb = size / 1e6
    print("script: %.1f MB Shift-JIS, %.1f MB UTF-8, %d lines, %d diagnostics published" %
          (sjis_size / 1e6, mb, lines, findings))
    print("open to diagnostics: %.0f ms, a publish of %.1f MB" % ((opened - start) * 1000, first_bytes / 1e6))
    print("change to diagnostics: median %.0f ms, max %.0f ms over %d changes (%.1f ms per MB of "
          "UTF-8, %.1f per MB of Shift-JIS)" % (statistics.median(times), max(times), len(times),
                                                statistics.median(times) / mb,
                                                statistics.median(times) / (sjis_size / 1e6)))
    if peak is not None:
        print("peak memory: %.1f MiB (VmHWM), %.2f x the text" % (peak / 1024, peak * 1024 / size))
    print("exit status: %d" % status)


if __name__ == "__main__":
    try:
        main()
    except OSError as error:
        sys.exit(f"lsp_bench.py: {error}")
