#!/usr/bin/env bash
# Starts or stops the game's IRC side of the testbed for `make run`: InspIRCd
# on a loopback port and the room bot, both in a private folder, both stopped
# by their pids.
#   irc-testbed.sh start <bot program> [port]   (port 6667 by default)
#   irc-testbed.sh stop
# The folder is $ZEV_TESTBED_DIR/irc (default: $XDG_RUNTIME_DIR or /tmp, per user).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
base=${ZEV_TESTBED_DIR:-${XDG_RUNTIME_DIR:-/tmp}/zev-testbed-$(id -u)}
dir="$base/irc"

stop_pid() {
  local file=$1
  [[ -f $file ]] || return 0
  local pid
  pid=$(cat "$file")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$file"
}

case "${1:-}" in
  start)
    bot=${2:?usage: irc-testbed.sh start <bot program> [port]}
    port=${3:-6667}
    mkdir -p "$dir" && chmod 700 "$base" "$dir"
    sed -e "s|@DIR@|$dir|g" -e "s|@PORT@|$port|g" "$here/inspircd.conf.in" > "$dir/inspircd.conf"
    cp "$here/motd.txt" "$dir/motd.txt"
    extra=()
    [[ $(id -u) -eq 0 ]] && extra+=(--runasroot)
    /usr/sbin/inspircd --config="$dir/inspircd.conf" --nofork --nopid "${extra[@]}" > "$dir/server.log" 2>&1 &
    echo $! > "$dir/inspircd.pid.testbed"
    for _ in $(seq 100); do
      (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
      sleep 0.1
    done
    "$bot" --port "$port" --house-player House > "$dir/bot.log" 2>&1 &
    echo $! > "$dir/bot.pid"
    echo "irc-testbed: InspIRCd on 127.0.0.1:$port, room bot zbot in #lobby and #room (logs in $dir)"
    ;;
  stop)
    stop_pid "$dir/bot.pid"
    stop_pid "$dir/inspircd.pid.testbed"
    ;;
  *)
    echo "usage: irc-testbed.sh start <bot program> [port] | stop" >&2
    exit 2
    ;;
esac
