#!/bin/sh
# Runs a test program inside a private D-Bus session whose secret service is
# gnome-keyring, unlocked first (a locked keyring would have libsecret
# prompt, and a test hang). HOME and the XDG folders point into a fresh
# folder that is removed afterwards; the keyring daemon is stopped by its
# process id, and the session bus ends with dbus-run-session.
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/zev-keyring-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- sh -c '
  printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
        awk "/uint32/ { print \$2 }")
  "$@"
  rc=$?
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi
  exit $rc' sh "$@"
