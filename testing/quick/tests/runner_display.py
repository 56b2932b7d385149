#!/usr/bin/env python3
"""The QML test runner finds a display number that a server still holds
through its abstract socket alone (its lock and socket files are gone), and
starts its own display on another number.

    runner_display.py <VeldraQuickTest.sh>
"""
import os
import socket
import subprocess
import sys


def taken(display):
    if os.path.exists(f"/tmp/.X{display}-lock") or os.path.exists(f"/tmp/.X11-unix/X{display}"):
        return True
    with open("/proc/net/unix", encoding="utf-8", errors="replace") as table:
        return any(line.rstrip().endswith(f" @/tmp/.X11-unix/X{display}") for line in table)


def main():
    runner = sys.argv[1]
    # The first number the runner would look at that nothing holds yet, held
    # here by an abstract socket only.
    held = 99
    holder = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    while True:
        if not taken(held):
            try:
                holder.bind(f"\0/tmp/.X11-unix/X{held}")
                break
            except OSError:
                pass
        held += 1
    holder.listen(1)
    run = subprocess.run(["bash", runner, "sh", "-c", 'echo "display=$DISPLAY"'],
                         capture_output=True, text=True, timeout=120, check=False)
    holder.close()
    output = run.stdout + run.stderr
    if run.returncode != 0:
        print(f"the runner failed ({run.returncode}) beside a held :{held}:\n{output}")
        return 1
    shown = [line for line in run.stdout.splitlines() if line.startswith("display=")]
    if not shown or shown[0] == f"display=:{held}":
        print(f"the runner used the held display :{held}:\n{output}")
        return 1
    print(f"held :{held}, the runner took {shown[0][len('display='):]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
