#!/bin/sh
# Runs a test in its own network namespace where only the loopback interface exists, so a peer
# that listens on every interface is still reachable from this machine alone. Where such a
# namespace cannot be made, the test runs as it is; it only ever connects to 127.0.0.1.
if command -v ip >/dev/null 2>&1 && unshare -n ip link set lo up 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"
