#!/usr/bin/env python3
"""Runs action.yml's steps as a GitHub runner would: each run: line under
bash with its env: resolved and the INPUT_* and GITHUB_* variables set, on a
folder with faults and on a clean one; and its build from source on a PATH
that lacks scencheck-all, ninja and make, with an apt-get that records.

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


def run_action(action, source, work, inputs, path, passed=()):
    """Returns (status, stdout, summary) of the action's steps run in order,
    with PATH as given."""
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
            "PATH": path,
            "HOME": work,
            "GITHUB_ACTIONS": "true",
            "GITHUB_ACTION_PATH": source,
            "GITHUB_WORKSPACE": work,
            "GITHUB_STEP_SUMMARY": summary,
            "GITHUB_OUTPUT": output_file,
            "RUNNER_TEMP": temp,
        }
        env.update((name, os.environ[name]) for name in passed)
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


# The tools a runner's PATH offers that the build from source needs or asks
# for; each case leaves some out.
BUILD_TOOLS = ("scencheck-all", "ninja", "make", "apt-get", "dpkg-query", "sudo", "cmake")

FAKE_APT_GET = """#!/bin/sh
# Records what it is asked; an install of ninja-build puts the real ninja
# on PATH, as the package would.
echo "$*" >> "$APT_LOG"
case " $* " in *" install "*ninja-build*) ln -sf "$REAL_NINJA" "$(dirname "$0")/ninja" ;; esac
"""
FAKE_DPKG_QUERY = "#!/bin/sh\nexit 1\n"  # nothing is installed
FAKE_SUDO = "#!/bin/sh\n[ \"$1\" = -n ] && shift\nexec \"$@\"\n"


def runner_bin(folder, keep=()):
    """A folder of links to the system's commands but BUILD_TOOLS, less
    those of KEEP; it is the whole PATH of a case."""
    os.makedirs(folder)
    for system in ("/usr/bin", "/bin"):
        for name in os.listdir(system):
            link = os.path.join(folder, name)
            if (name in BUILD_TOOLS and name not in keep) or os.path.lexists(link):
                continue
            os.symlink(os.path.join(system, name), link)
    return folder


def write_script(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


def check_build_from_source(action, source, work, expect):
    """No scencheck-all, ninja or make on PATH: the action installs ninja-build
    and nlohmann-json3-dev with apt-get (a fake that records), builds, and
    checks. Without cmake and apt-get it stops at once and says why."""
    real_ninja = shutil.which("ninja")
    expect("ninja to install (the test preset builds with it)", real_ninja is not None)
    if real_ninja is None:
        return
    bin_dir = runner_bin(os.path.join(work, "runner-bin"), keep=("cmake",))
    apt_log = os.path.join(work, "apt.log")
    open(apt_log, "w").close()
    write_script(os.path.join(bin_dir, "apt-get"), FAKE_APT_GET)
    write_script(os.path.join(bin_dir, "dpkg-query"), FAKE_DPKG_QUERY)
    write_script(os.path.join(bin_dir, "sudo"), FAKE_SUDO)
    os.environ.update(APT_LOG=apt_log, REAL_NINJA=real_ninja)
    inputs = {"paths": "with faults", "ext": ".scn"}
    status, out, _ = run_action(action, source, work, dict(inputs), bin_dir, ("APT_LOG", "REAL_NINJA"))
    with open(apt_log) as f:
        asked = f.read().splitlines()
    # A header in /usr/local counts as installed.
    wanted = ["ninja-build"]
    if not os.path.exists("/usr/local/include/nlohmann/json.hpp"):
        wanted.append("nlohmann-json3-dev")
    expect("apt-get asked to update, then to install %r: %r" % (wanted, asked),
           len(asked) == 2 and asked[0].startswith("update")
           and asked[1].startswith("install -y") and asked[1].split()[-len(wanted):] == wanted)
    expect("the log says what it installs:\n" + out,
           "scencheck: installing what the build needs: %s\n" % " ".join(wanted) in out)
    # CMake finds /usr/bin/make by itself, so ninja's use is what shows that
    # the installed one was taken.
    built = os.path.join(work, "runner-temp", "scencheck-action-build")
    expect("the build uses the installed ninja", os.path.exists(os.path.join(built, "build.ninja")))
    expect("the built scencheck-all checks (status %d):\n%s" % (status, out),
           status == 1 and re.search(r"^::error .*a\.scn", out, re.M) is not None)

    bare = runner_bin(os.path.join(work, "bare-bin"))
    status, out, _ = run_action(action, source, work, dict(inputs), bare)
    expect("without cmake the build stops (status %d):\n%s" % (status, out), status != 0)


def main():
    source, program, work = (os.path.abspath(arg) for arg in sys.argv[1:4])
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

    system_path = path_dir + os.pathsep + "/usr/bin:/bin"
    failures = []

    def expect(what, condition):
        if not condition:
            failures.append(what)

    status, out, summary = run_action(action, source, work,
                                      {"paths": "with faults\nclean\n", "ext": ".scn", "args": "--jobs 2"}, system_path)
    expect("findings fail the step (status %d)" % status, status == 1)
    expect("the fault is annotated:\n" + out, "::error file=with faults/a.scn,line=1,col=1,endColumn=2,title=SC3 FullWidthCommandMark::" in out)
    expect("the ext input is used:\n" + out, "skipped.txt" not in out)
    expect("the step summary has the row:\n" + summary, "| with faults/a.scn | 1 | error | SC3 |" in summary)
    expect("the step summary has the counts:\n" + summary, "**2 scripts checked, 1 with findings" in summary)
    expect("no report is written", not os.path.exists(os.path.join(faults, "a_check.txt")))

    status, out, summary = run_action(action, source, work, {"paths": "clean", "ext": ".scn"}, system_path)
    expect("a clean folder passes (status %d):\n%s" % (status, out), status == 0)
    expect("the clean summary:\n" + summary, "**1 script checked, 0 with findings" in summary)

    check_build_from_source(action, source, work, expect)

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
