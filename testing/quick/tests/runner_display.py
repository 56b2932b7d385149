#!/usr/bin/env python3
"""The QML test runner's choice of a display number:
- a number that a server still holds through its abstract socket alone (its
  lock and socket files are gone) is skipped;
- test programs started together each get a display of their own.

    runner_display.py <VeldraQuickTest.sh>
"""
import concurrent.futures
import os
import socket
import subprocess
import sys

# The numbers the runner starts its search from.
FIRST, LAST = 100, 499


def taken(display, abstract):
    return (os.path.exists(f"/tmp/.X{display}-lock") or os.path.exists(f"/tmp/.X11-unix/X{display}")
            or f"@/tmp/.X11-unix/X{display}" in abstract)


def abstract_sockets():
    with open("/proc/net/unix", encoding="utf-8", errors="replace") as table:
        return {line.split()[-1] for line in table if line.rstrip().split()[-1].startswith("@")}


def run_runner(runner, hold=0):
    """The runner's display, or an error text; the display is kept `hold` seconds."""
    run = subprocess.run(["bash", runner, "sh", "-c", f'echo "display=$DISPLAY"; sleep {hold}'],
                         capture_output=True, text=True, timeout=150, check=False)
    shown = [line[len("display="):] for line in run.stdout.splitlines() if line.startswith("display=")]
    if run.returncode != 0 or len(shown) != 1:
        return None, f"the runner failed ({run.returncode}):\n{run.stdout}{run.stderr}"
    return shown[0], None


def held_abstract_sockets_are_skipped(runner):
    abstract = abstract_sockets()
    holders, held = [], set()
    for display in range(FIRST, LAST + 1):
        if taken(display, abstract):
            continue
        holder = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            holder.bind(f"\0/tmp/.X11-unix/X{display}")
            holder.listen(1)
        except OSError:
            holder.close()
            continue
        holders.append(holder)
        held.add(f":{display}")
    try:
        display, error = run_runner(runner)
    finally:
        for holder in holders:
            holder.close()
    if error:
        return f"beside {len(held)} held displays, {error}"
    if display in held:
        return f"the runner used {display}, which an abstract socket held"
    return None


def runners_started_together_each_get_a_display(runner, count=16):
    # Each keeps its display a while, as a test program does, so that the
    # others must find numbers of their own.
    with concurrent.futures.ThreadPoolExecutor(max_workers=count) as pool:
        results = list(pool.map(lambda _: run_runner(runner, hold=6), range(count)))
    errors = [error for _, error in results if error]
    if errors:
        return f"{len(errors)} of {count} runners started together failed; the first:\n{errors[0]}"
    displays = [display for display, _ in results]
    if len(set(displays)) != count:
        return f"runners started together shared displays: {displays}"
    return None


def main():
    runner = sys.argv[1]
    failures = [failure for failure in (held_abstract_sockets_are_skipped(runner),
                                        runners_started_together_each_get_a_display(runner)) if failure]
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
