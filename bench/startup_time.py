#!/usr/bin/env python3
"""Start-up time of the application: from process start to its first painted window.

Runs the built application several times, each with a fresh data folder, and prints the median,
the fastest and the slowest run. Two clocks are reported: the wall time this script sees from
spawning the process to the line "ltt-first-paint N ms" on its standard output, and the N that
the application itself measured from entering main.

  bench/startup_time.py [--build build] [--runs 9] [--signed-in] [--xvfb]

--signed-in starts the local back end and stores its demo user, so the launch asks the back end
for the current user and opens the main window instead of the sign-in window. --xvfb paints on a
virtual X server (xvfb-run) instead of the offscreen platform.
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


def one_run(args, port):
    home = tempfile.mkdtemp(prefix="ltt-bench-")
    try:
        env = dict(os.environ)
        env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "share"), LTT_REPORT_FIRST_PAINT="1",
                   XDG_RUNTIME_DIR=env.get("XDG_RUNTIME_DIR", home))
        env.pop("LTT_UNIT_TEST", None)
        env.pop("LTT_DEVELOPMENT", None)
        if not args.xvfb:
            env["QT_QPA_PLATFORM"] = "offscreen"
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
        command = [os.path.join(args.build, "src/app/lantuotuo"), "--env", env_file]
        if args.xvfb:
            command = ["xvfb-run", "-a"] + command
        started = time.perf_counter()
        app = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        own = None
        for line in app.stdout:
            match = MARK.search(line)
            if match:
                own = int(match.group(1))
                break
        wall = (time.perf_counter() - started) * 1000.0
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
        if own is None:
            sys.exit("startup_time: the application never painted a window")
        return wall, own
    finally:
        shutil.rmtree(home, ignore_errors=True)


def describe(name, values):
    return (f"{name}: median {statistics.median(values):.0f} ms, fastest {min(values):.0f} ms, "
            f"slowest {max(values):.0f} ms over {len(values)} runs")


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
        one_run(args, port)  # warms the disk cache and ccache'd libraries; not counted
        runs = [one_run(args, port) for _ in range(args.runs)]
    finally:
        if backend:
            backend.terminate()
            backend.wait()
    window = "main window" if args.signed_in else "sign-in window"
    print(f"start-up to the first painted {window} ({'Xvfb' if args.xvfb else 'offscreen'})")
    print(describe("  wall clock", [w for w, _ in runs]))
    print(describe("  in process", [o for _, o in runs]))


if __name__ == "__main__":
    main()
