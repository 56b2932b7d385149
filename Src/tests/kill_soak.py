#!/usr/bin/env python3
"""Kills the program at random moments while it imports, imports and deletes,
saves, relocates and exports flights, then checks what the next start finds.

    kill_soak.py <driver> <rounds> [--seed N] [--work DIR] [--max-delay S]

<driver> is the build's tests/lumerisdesk_kill_driver. The drone gets new
flights whenever fewer than five are left whole on it. Each round runs the
driver's work in the program (its whole body, its own event loop driving the
back end) with a seed of its own and kills it with SIGKILL a random time after
it is ready (one round in ten: at a random moment of its start); then the next
start checks the library (every listed flight loads, no partial or unlisted
flight folder in the import folder, no drone copy deleted without its row),
and sqlite3 runs PRAGMA integrity_check on the flight library. The rounds share
one work folder, so what a kill leaves is what the next start finds.

The program's screens need a display: run it under xvfb-run, or with
QT_QPA_PLATFORM=offscreen. QML_IMPORT_PATH must name the build's bin/plugins
(set from <driver> when it is not set). Prints a line per round and a summary;
exits 1 when any check found a problem.
"""
import argparse
import collections
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time


def leftovers(work, library):
    """The partial copies and the unlisted flight folders in the import folder."""
    folder = os.path.join(work, "home/Documents/Lumeris")
    rows = subprocess.run(["sqlite3", library, "SELECT path FROM flight;"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True).stdout.split()
    left = collections.Counter()
    for name in os.listdir(folder) if os.path.isdir(folder) else []:
        if name.startswith(".importing-"):
            left["partial copies"] += 1
        elif os.path.join(folder, name, name + ".ekvo") not in rows:
            left["unlisted flight folders"] += 1
    return dict(left)


def intact_drone_flights(work):
    """The drone's flights whose files are all still there."""
    with open(os.path.join(work, "manifest.json")) as manifest:
        drone = json.load(manifest)["drone"]
    return sum(all(os.path.exists(path) for path in flight["files"]) for flight in drone)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("driver")
    parser.add_argument("rounds", type=int)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--work")
    parser.add_argument("--max-delay", type=float, default=6.0)
    parser.add_argument("--flights", type=int, default=40)
    parser.add_argument("--video-bytes", type=int, default=2 * 1024 * 1024)
    parser.add_argument("--operations", default="",
                        help="the driver's operations to run, comma-separated (default: all)")
    args = parser.parse_args()

    environment = dict(os.environ)
    if args.operations:
        environment["KILL_DRIVER_OPERATIONS"] = args.operations
    environment.setdefault("QML_IMPORT_PATH",
                           os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(args.driver))),
                                        "bin", "plugins"))
    work = args.work or tempfile.mkdtemp(prefix="kill-soak-")
    rng = random.Random(args.seed)
    subprocess.run([args.driver, "prepare", work, str(args.flights), str(args.video_bytes)],
                   env=environment, check=True)
    library = os.path.join(work, "home/.local/share/Korvane/Lumeris/db/flights.sqlite")

    kills = collections.Counter()
    found = collections.Counter()
    failures = 0
    for round_number in range(1, args.rounds + 1):
        if intact_drone_flights(work) < 5:
            subprocess.run([args.driver, "prepare", work, str(args.flights), str(args.video_bytes)],
                           env=environment, check=True, stderr=subprocess.DEVNULL)
        seed = rng.randrange(1 << 30)
        during_start = rng.random() < 0.1
        delay = rng.uniform(0.0, args.max_delay)
        process = subprocess.Popen([args.driver, "work", work, "program", str(seed), "0"], env=environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        lines = []
        ready = threading.Event()

        def read(stream=process.stderr, lines=lines, ready=ready):
            for line in stream:
                line = line.strip()
                if line == "ready":
                    ready.set()
                elif line.split(" ")[0] in ("import", "import-move", "save", "relocate", "export"):
                    lines.append((time.monotonic(), line))

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        if during_start:
            time.sleep(delay / 3)
            moment = "start"
        else:
            ready.wait(timeout=120)
            time.sleep(delay)
            moment = lines[-1][1].split(" ")[0] if lines else "ready"
        if process.poll() is not None:
            print(f"round {round_number}: the driver ended before its kill ({process.returncode})")
            failures += 1
            continue
        process.send_signal(signal.SIGKILL)
        process.wait()
        reader.join(timeout=10)
        kills[moment] += 1

        # What the kill left, before the next start tidies it.
        left = leftovers(work, library)
        for name, count in left.items():
            found[name] += count

        check = subprocess.run([args.driver, "check", work, "program"], env=environment,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        report = {}
        for line in check.stdout.splitlines():
            if line.startswith("{"):
                report = json.loads(line)
        integrity = subprocess.run(["sqlite3", library, "PRAGMA integrity_check;"], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True).stdout.strip()
        problems = report.get("problems", ["no report"]) if check.returncode == 0 or report else ["check failed"]
        if integrity != "ok":
            problems = list(problems) + ["integrity: " + integrity]
        failures += bool(problems)
        print(f"round {round_number}: killed during {moment} after {delay:.2f} s; "
              f"listed {report.get('listed')}, loaded {report.get('loaded')}, "
              f"import folders {report.get('importFolders')}, drone flights touched {report.get('dronesTouched')}; "
              f"left by the kill: {left}; integrity {integrity}; problems {problems or 'none'}", flush=True)

    print("kills:", dict(kills), "total", sum(kills.values()))
    print("left by the kills, tidied by the next starts:", dict(found))
    print("rounds with problems:", failures)
    print("work folder:", work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
