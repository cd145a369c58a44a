#!/usr/bin/env python3
"""Memory at rest: the application signed in and showing its home page, next to the start-up
benchmark's bare Qt window with two lines of Chinese text, with and without
Qt::AA_ShareOpenGLContexts (which the application sets for its web pages and video view), all on
one Xvfb display in the same run.

The figure is the proportional set size (PSS, /proc/PID/smaps_rollup) of the process and of every
process under it (the web engine's helpers), read once the total has settled after the first
paint. The application starts twice on one data folder: the first start of a new folder asks the
web engine for its browser fingerprint, later starts reuse it, and the second start is the rest
figure the goal reads.

  bench/memory_at_rest.py [--build build] [--runs 3]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The start-up benchmark beside this file starts the back end, stores the demo user and marks a
# first paint the same way.
from startup_time import DEMO_USER, MARK, start_backend

MIB = 1024.0


def start_xvfb():
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1440x900x24", "-nolisten", "tcp"],
                              pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        server.kill()
        sys.exit("memory_at_rest: Xvfb did not start")
    return server, ":" + number


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                # The command name may hold spaces and parentheses: the parent follows its last ")".
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def maps_engine(pid):
    try:
        with open(f"/proc/{pid}/maps") as f:
            return "libQt6WebEngineCore" in f.read()
    except OSError:
        return False


def measure(pid, settle_s=4.0, bound_s=45.0):
    """(own MiB, helpers MiB, engine mapped) once the total moved less than 1 MiB over `settle_s`."""
    deadline = time.monotonic() + bound_s
    history = []
    while True:
        own = pss_kib(pid)
        helpers = sum(pss_kib(child) for child in descendants(pid))
        now = time.monotonic()
        history.append((now, own + helpers))
        recent = [total for t, total in history if now - t <= settle_s]
        if (now - history[0][0] >= settle_s and max(recent) - min(recent) < MIB) or now > deadline:
            return own / MIB, helpers / MIB, maps_engine(pid)
        time.sleep(0.5)


def run_until_painted(command, env):
    program = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    deadline = time.monotonic() + 60
    for line in program.stdout:
        if MARK.search(line):
            break
        if time.monotonic() > deadline:
            break
    else:
        program.wait()
        sys.exit(f"memory_at_rest: {os.path.basename(command[0])} never painted a window")
    # Keeps reading so that the program never blocks on a full pipe.
    drain = subprocess.Popen(["cat"], stdin=program.stdout, stdout=subprocess.DEVNULL)
    return program, drain


def stop(program, drain):
    program.terminate()
    try:
        program.wait(15)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()
    drain.wait()


def environment(display, home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "share"), XDG_RUNTIME_DIR=home, DISPLAY=display,
               QT_QPA_PLATFORM="xcb", LTT_REPORT_FIRST_PAINT="1")
    for key in ("LTT_UNIT_TEST", "LTT_DEVELOPMENT"):
        env.pop(key, None)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    return env


def app_runs(args, display, port):
    """(first start, second start) of one new data folder, each (own, helpers, engine mapped)."""
    home = tempfile.mkdtemp(prefix="ltt-memory-")
    os.chmod(home, 0o700)
    try:
        env = environment(display, home)
        env_file = os.path.join(home, "run.env")
        with open(env_file, "w") as f:
            f.write(f"BASE_URL=http://127.0.0.1:{port}\nLOG_COLLECTOR_HOST=\n")
        data = os.path.join(home, "share", "lantuotuo", "data")
        os.makedirs(data)
        with open(os.path.join(data, "settings.ini"), "w") as f:
            f.write("[General]\nukeyprod=" + DEMO_USER + "\n")
        results = []
        for _ in range(2):
            program, drain = run_until_painted([os.path.join(args.build, "src/app/lantuotuo"), "--env", env_file], env)
            results.append(measure(program.pid))
            stop(program, drain)
        return results
    finally:
        shutil.rmtree(home, ignore_errors=True)


def bare_run(args, display, *options):
    home = tempfile.mkdtemp(prefix="ltt-memory-")
    os.chmod(home, 0o700)
    try:
        program, drain = run_until_painted([os.path.join(args.build, "bench/startup_bare_window"), *options],
                                           environment(display, home))
        result = measure(program.pid)
        stop(program, drain)
        return result
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    xvfb, display = start_xvfb()
    backend, port = start_backend(args.build)
    rows = {"text": [], "text-gl": [], "first": [], "rest": []}
    try:
        # In turn, so that a noisy spell of the machine falls on every row.
        for _ in range(args.runs):
            rows["text"].append(bare_run(args, display, "--text"))
            rows["text-gl"].append(bare_run(args, display, "--text", "--share-gl"))
            first, rest = app_runs(args, display, port)
            rows["first"].append(first)
            rows["rest"].append(rest)
    finally:
        backend.terminate()
        backend.wait()
        xvfb.terminate()
        xvfb.wait()

    def median(name, index):
        return statistics.median(r[index] for r in rows[name])

    def total(name):
        return statistics.median(r[0] + r[1] for r in rows[name])

    print(f"proportional set size on Xvfb once settled, median of {args.runs} runs (MiB)")
    print(f"  {'':52} {'process':>8} {'helpers':>8} {'total':>8}  web engine loaded")
    labels = (("text", "bare Qt window with text"),
              ("text-gl", "bare Qt window with text, AA_ShareOpenGLContexts"),
              ("first", "main window, first start of a data folder"),
              ("rest", "main window at rest (home page, later starts)"))
    for name, label in labels:
        loaded = sum(1 for r in rows[name] if r[2])
        print(f"  {label:52} {median(name, 0):8.1f} {median(name, 1):8.1f} {total(name):8.1f}  {loaded} of {args.runs}")
    print(f"  main window at rest / bare Qt window with text: {total('rest') / max(total('text'), 1.0):.1f}x")
    print(f"  main window at rest / the same with AA_ShareOpenGLContexts: {total('rest') / max(total('text-gl'), 1.0):.1f}x")


if __name__ == "__main__":
    main()
