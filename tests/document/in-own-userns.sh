#!/bin/sh
# Runs a test in a user namespace of its own, where it may lower the limits the system sets for
# its user (the number of files it may watch) without touching anyone else's. The namespace is
# named to the test in FLEX_OWN_USER_NAMESPACE. Where such a namespace cannot be made, the test
# runs as it is, and skips its cases that need one.
if unshare -U -r true 2>/dev/null; then
  exec unshare -U -r sh -c 'export FLEX_OWN_USER_NAMESPACE="$(readlink /proc/self/ns/user)"; exec "$@"' sh "$@"
fi
exec "$@"
