#!/bin/sh
# Runs a program in a private mount namespace of its own, where it may mount
# small file systems that nobody outside sees and that vanish with it
# (<fulldisk/FullDisk.h>). Where no namespace can be made, the program runs
# all the same, told why in VELDRA_MOUNT_NAMESPACE_UNAVAILABLE, and its tests
# that need one skip with that text.
set -u
if ! command -v unshare >/dev/null 2>&1; then
  VELDRA_MOUNT_NAMESPACE_UNAVAILABLE="unshare is not installed" exec "$@"
fi
# As root a namespace of its own; otherwise inside a user namespace, where the
# program is root over its own mounts only.
for mode in -m -rm; do
  if unshare $mode --propagation private true 2>/dev/null; then
    exec unshare $mode --propagation private env VELDRA_MOUNT_NAMESPACE=1 "$@"
  fi
done
VELDRA_MOUNT_NAMESPACE_UNAVAILABLE="neither unshare -m nor unshare -rm can make a mount namespace here" exec "$@"
