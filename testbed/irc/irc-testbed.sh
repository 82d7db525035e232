#!/usr/bin/env bash
# Starts or stops the game's IRC side of the testbed for `make run`, in a
# private folder, everything stopped by its pid.
#   irc-testbed.sh start <bot program> [port]
#       one InspIRCd on a loopback port (6667 by default) and the room bot
#       zbot in #lobby and #room;
#   irc-testbed.sh start-linked <bot program> [port] [second port]
#       two linked InspIRCd servers (6667 and 6668 by default, a link block
#       each way): the lobby and its bot zbot (with its own room "Test Room")
#       on the first, the bots of "Linked Room" (zbot2) and "Adult Room"
#       (zbot3) on the second; the lobby lists them with a full room, a
#       "DEAD" one, a special-interest one and 220 numbered ones;
#   irc-testbed.sh stop
# The folder is $ZEV_TESTBED_DIR/irc (default: $XDG_RUNTIME_DIR or /tmp, per user).
# Every bot plays at the pace $ZEV_ROOM_PACE names (test, quick or person, with
# overrides such as "quick,comp=15000"; test by default: see
# testbed/bot/RoomPace.h) and, when $ZEV_ROOM_SEED is set, draws its acronyms,
# categories and robots from that seed, so that a run repeats. With
# $ZEV_ROOM_ROBOTS (for example 3-6) the room of `start` has that many robot
# players in place of the house player.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
base=${ZEV_TESTBED_DIR:-${XDG_RUNTIME_DIR:-/tmp}/zev-testbed-$(id -u)}
dir="$base/irc"

. "$here/../processes.sh"

# start_server <tag> <name> <port> [<link port> <peer name> <peer link port> <autoconnect 0|1>]
start_server() {
  local tag=$1 name=$2 port=$3 links=""
  local folder="$dir/$tag"
  mkdir -p "$folder"
  if [[ $# -gt 3 ]]; then
    local auto=""
    [[ $7 == 1 ]] && auto="<autoconnect period=\"1s\" server=\"$5\">"
    links=$(sed -e "s|@LINKPORT@|$4|g" -e "s|@PEER@|$5|g" -e "s|@PEERLINKPORT@|$6|g" -e "s|@AUTOCONNECT@|$auto|g" \
      "$here/inspircd-link.conf.in")
  fi
  sed -e "s|@DIR@|$folder|g" -e "s|@PORT@|$port|g" -e "s|@NAME@|$name|g" "$here/inspircd.conf.in" |
    awk -v links="$links" '{ if ($0 == "@LINKS@") print links; else print }' > "$folder/inspircd.conf"
  cp "$here/motd.txt" "$folder/motd.txt"
  local extra=()
  [[ $(id -u) -eq 0 ]] && extra+=(--runasroot)
  /usr/sbin/inspircd --config="$folder/inspircd.conf" --nofork --nopid "${extra[@]}" > "$folder/server.log" 2>&1 &
  echo $! > "$dir/$tag.pid.testbed"
  wait_for_port "$port" "$dir/$tag.pid.testbed" "InspIRCd $name (see $folder)"
}

# start_bot <tag> <bot program> <arguments...>
start_bot() {
  local tag=$1 bot=$2
  shift 2
  local room=(--pace "${ZEV_ROOM_PACE:-test}")
  [[ -n ${ZEV_ROOM_SEED:-} ]] && room+=(--seed "$ZEV_ROOM_SEED")
  "$bot" "${room[@]}" "$@" > "$dir/$tag.log" 2>&1 &
  echo $! > "$dir/$tag.pid"
}

case "${1:-}" in
  start)
    bot=${2:?usage: irc-testbed.sh start <bot program> [port]}
    port=${3:-6667}
    mkdir -p "$dir" && chmod 700 "$base" "$dir"
    start_server server irc.zev.test "$port"
    if [[ -n ${ZEV_ROOM_ROBOTS:-} ]]; then
      start_bot bot "$bot" --port "$port" --robots "$ZEV_ROOM_ROBOTS"
    else
      start_bot bot "$bot" --port "$port" --house-player House
    fi
    echo "irc-testbed: InspIRCd on 127.0.0.1:$port, room bot zbot in #lobby and #room (logs in $dir)"
    ;;
  start-linked)
    bot=${2:?usage: irc-testbed.sh start-linked <bot program> [port] [second port]}
    port=${3:-6667}
    port2=${4:-6668}
    link1=$((port + 1000))
    link2=$((port2 + 1000))
    mkdir -p "$dir" && chmod 700 "$base" "$dir"
    start_server server irc1.zev.test "$port" "$link1" irc2.zev.test "$link2" 0
    start_server server2 irc2.zev.test "$port2" "$link2" irc1.zev.test "$link1" 1
    start_bot bot "$bot" --port "$port" --house-player House \
      --list "Linked Room|127.0.0.1|$port2|room2|zbot2|1|Wait for players|1|0|0" \
      --list "Adult Room|127.0.0.1|$port2|adult|zbot3|0|RUNNING|1|12|0" \
      --list "Full Room|127.0.0.1|$port|full|zbot|1|RUNNING|14|30|0" \
      --list "Closed Room|127.0.0.1|$port|dead|zbot|1|DEAD|0|0|0" \
      --list "Poets' Corner|127.0.0.1|$port|poets|zbot|1|RUNNING|4|8|1" \
      --filler-rooms 220
    start_bot bot2 "$bot" --port "$port2" --nick zbot2 --room room2 --room-name "Linked Room" --no-lobby 1 \
      --house-player Guest
    start_bot bot3 "$bot" --port "$port2" --nick zbot3 --room adult --room-name "Adult Room" --room-filter 0 \
      --no-lobby 1 --house-player Guest
    echo "irc-testbed: linked InspIRCd servers on 127.0.0.1:$port (lobby, zbot) and 127.0.0.1:$port2" \
      "(zbot2, zbot3); logs in $dir"
    ;;
  stop)
    for f in bot bot2 bot3; do stop_pid "$dir/$f.pid"; done
    for f in server server2; do stop_pid "$dir/$f.pid.testbed"; done
    stop_pid "$dir/inspircd.pid.testbed"
    ;;
  *)
    echo "usage: irc-testbed.sh start <bot program> [port] | start-linked <bot program> [port] [port2] | stop" >&2
    exit 2
    ;;
esac
