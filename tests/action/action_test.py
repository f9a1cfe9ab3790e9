#!/usr/bin/env python3
"""Runs action.yml's steps as a GitHub runner would: each run: line under
bash with its env: resolved and the INPUT_* and GITHUB_* variables set, on a
folder with faults and on a clean one.

Usage: action_test.py SOURCE_DIR SCENCHECK_ALL WORK_DIR
"""
import json
import os
import re
import shutil
import subprocess
import sys

try:
    import yaml
except ImportError:
    print("action test skipped: no python3 yaml module (.ci/run installs python3-yaml)")
    sys.exit(77)

EXPRESSION = re.compile(r"\$\{\{\s*([^}]*?)\s*\}\}")


def run_action(action, source, work, inputs, path_dir):
    """Returns (status, stdout, summary) of the action's steps run in order."""
    temp = os.path.join(work, "runner-temp")
    os.makedirs(temp, exist_ok=True)
    summary = os.path.join(work, "step-summary.md")
    open(summary, "w").close()
    values = {k: str(v.get("default", "")) for k, v in action.get("inputs", {}).items()}
    values.update(inputs)
    outputs = {}

    def resolve(match):
        name = match.group(1)
        if name.startswith("inputs."):
            return values[name[len("inputs."):]]
        if name == "runner.temp":
            return temp
        step = re.fullmatch(r"steps\.([\w-]+)\.outputs\.([\w-]+)", name)
        if step:
            return outputs.get(step.group(1), {}).get(step.group(2), "")
        raise AssertionError("unknown expression " + name)

    out = []
    status = 0
    for index, step in enumerate(action["runs"]["steps"]):
        script = step["run"]
        # Inputs reach the script through env: only: text put into it by an
        # expression could be run as code.
        assert "${{" not in script, "an expression in a run: line"
        assert step.get("shell") == "bash", "every step says its shell"
        output_file = os.path.join(work, "output-%d" % index)
        open(output_file, "w").close()
        env = {
            "PATH": path_dir + os.pathsep + "/usr/bin:/bin",
            "HOME": work,
            "GITHUB_ACTIONS": "true",
            "GITHUB_ACTION_PATH": source,
            "GITHUB_WORKSPACE": work,
            "GITHUB_STEP_SUMMARY": summary,
            "GITHUB_OUTPUT": output_file,
            "RUNNER_TEMP": temp,
        }
        for key, value in values.items():
            env["INPUT_" + key.upper()] = value
        for key, value in step.get("env", {}).items():
            env[key] = EXPRESSION.sub(resolve, str(value))
        script_file = os.path.join(temp, "step-%d.sh" % index)
        with open(script_file, "w") as f:
            f.write(script)
        done = subprocess.run(["bash", "--noprofile", "--norc", "-eo", "pipefail", script_file],
                              cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out.append(done.stdout.decode("utf-8"))
        sys.stderr.write(done.stderr.decode("utf-8", "replace"))
        with open(output_file) as f:
            pairs = [line.rstrip("\n").split("=", 1) for line in f if "=" in line]
        if "id" in step:
            outputs[step["id"]] = dict(pairs)
        if done.returncode != 0:
            status = done.returncode
            break
    with open(summary, encoding="utf-8") as f:
        return status, "".join(out), f.read()


def main():
    source, program, work = sys.argv[1:4]
    with open(os.path.join(source, "action.yml"), encoding="utf-8") as f:
        action = yaml.safe_load(f)
    assert action["runs"]["using"] == "composite"
    # Only this build's scencheck-all on PATH: the action must not build one.
    path_dir = os.path.join(work, "bin")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(path_dir)
    os.symlink(os.path.abspath(program), os.path.join(path_dir, "scencheck-all"))
    faults = os.path.join(work, "with faults")
    clean = os.path.join(work, "clean")
    os.makedirs(faults)
    os.makedirs(clean)
    with open(os.path.join(faults, "a.scn"), "wb") as f:
        f.write(b"\x81\x94cmd\ntext\n")
    with open(os.path.join(faults, "skipped.txt"), "wb") as f:
        f.write(b"\x81\x94cmd\n")
    with open(os.path.join(clean, "b.scn"), "wb") as f:
        f.write(b"#cmd\ntext\n")

    failures = []

    def expect(what, condition):
        if not condition:
            failures.append(what)

    status, out, summary = run_action(action, source, work,
                                      {"paths": "with faults\nclean\n", "ext": ".scn", "args": "--jobs 2"}, path_dir)
    expect("findings fail the step (status %d)" % status, status == 1)
    expect("the fault is annotated:\n" + out, "::error file=with faults/a.scn,line=1::" in out)
    expect("the ext input is used:\n" + out, "skipped.txt" not in out)
    expect("the step summary has the row:\n" + summary, "| with faults/a.scn | 1 | error | SC3 |" in summary)
    expect("the step summary has the counts:\n" + summary, "**2 scripts checked, 1 with findings" in summary)
    expect("no report is written", not os.path.exists(os.path.join(faults, "a_check.txt")))

    status, out, summary = run_action(action, source, work, {"paths": "clean", "ext": ".scn"}, path_dir)
    expect("a clean folder passes (status %d):\n%s" % (status, out), status == 0)
    expect("the clean summary:\n" + summary, "**1 script checked, 0 with findings" in summary)

    # A step summary that cannot be written is said once and fails the run.
    env = dict(os.environ, GITHUB_STEP_SUMMARY=work)  # a folder
    done = subprocess.run([program, "--format", "github", "--no-reports", clean], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    errors = done.stderr.decode("utf-8")
    expect("an unwritable summary: status %d, %r" % (done.returncode, errors),
           done.returncode == 2 and errors.count("cannot write the step summary") == 1)

    # JSON Lines: every line parses, the summary last.
    done = subprocess.run([program, "--format", "json", "--no-reports", "--ext", ".scn", faults, clean],
                          stdout=subprocess.PIPE)
    lines = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]
    expect("JSON lines: %r" % lines, done.returncode == 1 and [l["kind"] for l in lines] == ["fault", "summary"]
           and lines[0]["code"] == "SC3" and lines[0]["line"] == 1 and lines[-1]["checked"] == 2)

    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
