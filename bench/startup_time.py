#!/usr/bin/env python3
"""Start-up time of the application next to a bare Qt window: from process start to the first
painted window.

Runs the built application several times, each with a fresh data folder, and as many times, in
turn with it, the bare Qt Widgets window of bench/startup_bare_window.cpp built in the same folder,
and that window showing two lines of Chinese text (the fonts' start, which any window with text
pays, is the most of what separates the two); prints the median, the fastest and the slowest run of
each and the ratios of the medians. Two clocks are reported: the wall time this script sees from
spawning the process to the line "ltt-first-paint N ms" on its standard output, and the N that the
program itself measured from entering main (the wall time also holds loading and linking the
program's libraries).

  bench/startup_time.py [--build build] [--runs 9] [--signed-in] [--xvfb]

--signed-in starts the local back end and stores its demo user, so the launch asks the back end
for the current user and opens the main window instead of the sign-in window. --xvfb paints on a
virtual X server (xvfb-run, whose own start is then in the wall time) instead of the offscreen
platform.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MARK = re.compile(r"ltt-first-paint (\d+) ms")
DEMO_USER = ('"{\\"uuid\\": \\"5b0e6a2c-4f1d-4c8e-9a57-6d3c2b1e0f11\\", \\"username\\": \\"demo\\", '
             '\\"token\\": \\"local-demo-token\\"}"')


def start_backend(build):
    backend = subprocess.Popen([os.path.join(build, "tools/local-backend/local-backend"), "0"],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        line = backend.stdout.readline()
        match = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
        if match:
            return backend, int(match.group(1))
    backend.kill()
    sys.exit("startup_time: the local back end did not start")


def first_paint(command, env, xvfb):
    """Runs `command` until it reports its first paint; answers (wall ms, own ms)."""
    if xvfb:
        command = ["xvfb-run", "-a"] + command
    started = time.perf_counter()
    program = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    own = None
    for line in program.stdout:
        match = MARK.search(line)
        if match:
            own = int(match.group(1))
            break
    wall = (time.perf_counter() - started) * 1000.0
    program.terminate()
    try:
        program.wait(10)
    except subprocess.TimeoutExpired:
        program.kill()
    if own is None:
        sys.exit(f"startup_time: {os.path.basename(command[-1] if xvfb else command[0])} never painted a window")
    return wall, own


def base_environment(args, home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "share"), XDG_RUNTIME_DIR=env.get("XDG_RUNTIME_DIR", home))
    if not args.xvfb:
        env["QT_QPA_PLATFORM"] = "offscreen"
    return env


def app_run(args, port):
    home = tempfile.mkdtemp(prefix="ltt-bench-")
    try:
        env = base_environment(args, home)
        env["LTT_REPORT_FIRST_PAINT"] = "1"
        env.pop("LTT_UNIT_TEST", None)
        env.pop("LTT_DEVELOPMENT", None)
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        env_file = os.path.join(home, "run.env")
        with open(env_file, "w") as f:
            f.write(f"BASE_URL=http://127.0.0.1:{port}\nLOG_COLLECTOR_HOST=\n")
        if args.signed_in:
            data = os.path.join(home, "share", "lantuotuo", "data")
            os.makedirs(data)
            with open(os.path.join(data, "settings.ini"), "w") as f:
                f.write("[General]\nukeyprod=" + DEMO_USER + "\n")
        return first_paint([os.path.join(args.build, "src/app/lantuotuo"), "--env", env_file], env, args.xvfb)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def bare_run(args, *options):
    home = tempfile.mkdtemp(prefix="ltt-bench-")
    try:
        return first_paint([os.path.join(args.build, "bench/startup_bare_window"), *options],
                           base_environment(args, home), args.xvfb)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def describe(values):
    return f"{statistics.median(values):4.0f} ms ({min(values):.0f}-{max(values):.0f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--signed-in", action="store_true")
    parser.add_argument("--xvfb", action="store_true")
    args = parser.parse_args()

    backend, port = (None, 9)
    if args.signed_in:
        backend, port = start_backend(args.build)
    try:
        # Warms the disk cache; not counted.
        bare_run(args)
        app_run(args, port)
        bare, text, app = [], [], []
        # In turn, so that a noisy spell of the machine falls on all three.
        for _ in range(args.runs):
            bare.append(bare_run(args))
            text.append(bare_run(args, "--text"))
            app.append(app_run(args, port))
    finally:
        if backend:
            backend.terminate()
            backend.wait()
    window = "main window" if args.signed_in else "sign-in window"
    print(f"start-up to the first paint ({'Xvfb' if args.xvfb else 'offscreen'}), median (fastest-slowest) of "
          f"{args.runs} runs each")
    print(f"  {'':26} {'wall clock':>18}   {'in process':>18}")
    for name, runs in (("bare Qt window", bare), ("bare Qt window with text", text), (window, app)):
        print(f"  {name:26} {describe([w for w, _ in runs]):>18}   {describe([o for _, o in runs]):>18}")

    def ratio(runs, base, index):
        return statistics.median([r[index] for r in runs]) / max(statistics.median([r[index] for r in base]), 1.0)

    print(f"  {window} / bare Qt window: wall clock {ratio(app, bare, 0):.1f}x, in process {ratio(app, bare, 1):.1f}x")
    print(f"  bare Qt window with text / bare Qt window: wall clock {ratio(text, bare, 0):.1f}x, "
          f"in process {ratio(text, bare, 1):.1f}x")
    print(f"  {window} / bare Qt window with text: wall clock {ratio(app, text, 0):.1f}x, "
          f"in process {ratio(app, text, 1):.1f}x")


if __name__ == "__main__":
    main()
