#!/usr/bin/env bash
# Starts or stops the game's content server of the testbed: nginx on a
# loopback port serving the built content tree, with Dispatch.ini written
# for that port. Used by the tests and by `make run`; nginx is stopped by
# its pid.
#   content-testbed.sh start <www folder> [port] [irc port]   (8080 and 6667 by default)
#   content-testbed.sh stop
# The folder is $ZEV_TESTBED_DIR/content (default: $XDG_RUNTIME_DIR or /tmp,
# per user). With ZEV_PEER_LIFETIME set, nginx also ends by itself after
# that many seconds (tests set it, so a crashed test leaves nothing behind).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
base=${ZEV_TESTBED_DIR:-${XDG_RUNTIME_DIR:-/tmp}/zev-testbed-$(id -u)}
dir="$base/content"

. "$here/../processes.sh"

nginx_binary() {
  for candidate in /usr/sbin/nginx /usr/bin/nginx; do
    [[ -x $candidate ]] && { echo "$candidate"; return; }
  done
  echo "content-testbed: nginx is not installed (scripts/install-deps installs it)" >&2
  exit 1
}

case "${1:-}" in
  start)
    www=$(cd "${2:?usage: content-testbed.sh start <www folder> [port] [irc port]}" && pwd)
    port=${3:-8080}
    irc_port=${4:-6667}
    nginx=$(nginx_binary)
    stop_pid "$dir/nginx.pid.testbed"
    mkdir -p "$dir/tmp" && chmod 700 "$base" "$dir"
    sed -e "s|@DIR@|$dir|g" -e "s|@PORT@|$port|g" -e "s|@WWW@|$www|g" "$here/nginx.conf.in" > "$dir/nginx.conf"
    sed -e "s|@PORT@|$port|g" -e "s|@IRC_PORT@|$irc_port|g" "$here/Dispatch.ini.in" > "$dir/Dispatch.ini"
    lifetime=()
    [[ -n ${ZEV_PEER_LIFETIME:-} ]] && lifetime=(timeout "$ZEV_PEER_LIFETIME")
    "${lifetime[@]}" "$nginx" -p "$dir" -c "$dir/nginx.conf" -e "$dir/error.log" > "$dir/server.log" 2>&1 &
    echo $! > "$dir/nginx.pid.testbed"
    for _ in $(seq 200); do
      if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "content-testbed: nginx on 127.0.0.1:$port serving $www (logs in $dir)"
        exit 0
      fi
      alive "$(cat "$dir/nginx.pid.testbed")" || break
      sleep 0.05
    done
    echo "content-testbed: nginx did not start on port $port; see $dir/error.log" >&2
    stop_pid "$dir/nginx.pid.testbed"
    exit 1
    ;;
  stop)
    stop_pid "$dir/nginx.pid.testbed"
    ;;
  *)
    echo "usage: content-testbed.sh start <www folder> [port] [irc port] | stop" >&2
    exit 2
    ;;
esac
