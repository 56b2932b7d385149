#!/bin/sh
# Runs a test program inside a private network namespace whose loopback holds
# the computer's side of a drone link: 192.168.41.23/24, with 192.168.41.1 (the
# drone) as a local route, so the test's fake drone can bind the drone's
# address. Nothing outside the namespace changes. Exits 77 (skipped) where a
# namespace cannot be made.
set -u
for tool in unshare ip; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
if unshare -n true 2>/dev/null; then
  mode="-n"
elif unshare -rn true 2>/dev/null; then
  mode="-rn"
else
  echo "SKIP: a network namespace cannot be made here"
  exit 77
fi
exec unshare $mode sh -c '
  ip link set lo up &&
  ip addr add 192.168.41.23/24 dev lo &&
  ip route add local 192.168.41.1 dev lo table local || { echo "SKIP: the namespace cannot be set up"; exit 77; }
  VELDRA_NETNS=1 exec "$@"' sh "$@"
