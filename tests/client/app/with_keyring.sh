#!/bin/sh
# Runs a test inside a private session bus with a throw-away, unlocked keyring, so the real
# keyring path can be tested without touching the user's own.
home=$(mktemp -d)
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_RUNTIME_DIR="$home" QV_TEST_KEYRING=1
dbus-run-session -- sh -c '
    printf "%s" "test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' sh "$@"
rc=$?
rm -rf "$home"
exit $rc
