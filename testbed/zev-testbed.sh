#!/usr/bin/env bash
# The whole testbed for `make run` and the shell's end-to-end tests: every
# stand-in server on loopback, and the shell's installation folder.
#   testbed/zev-testbed.sh start BUILD-FOLDER     (e.g. build/release)
#   testbed/zev-testbed.sh stop
# start brings up, in a private folder ($ZEV_TESTBED_DIR, default
# $XDG_RUNTIME_DIR or /tmp, per user):
#   directory, authentication and profile servers (zevtestbed)  port base+0..2
#   configuration, update and page server (nginx, shell content)  base+3
#   ad server (adserver.py)                                        base+4
#   game content server (nginx, Dispatch.ini)                      base+5
#   IRC server with the room bot (InspIRCd, zev_room_bot)          base+6
# The port base is $ZEV_TESTBED_PORT_BASE (default 7100). It puts ZEVshell,
# the libraries it loads and the game's Zant.ini into $ZEV_TESTBED_DIR/shell
# (the first start there downloads the service's files; later ones find them
# current), seeds the testbed member, and prints the configuration URL on
# its last line. Each server's transcript is in its folder; stop ends each
# server by the pid written at start. Lines written to auth/control.txt
# make the directory, authentication and profile servers misbehave (a
# stall, a delay, a malformed reply: see testbed/authservers/main.cpp);
# they are read again before every reply.
set -Eeuo pipefail
here=$(cd "$(dirname "$0")" && pwd)
base=${ZEV_TESTBED_DIR:-${XDG_RUNTIME_DIR:-/tmp}/zev-testbed-$(id -u)}
export ZEV_TESTBED_DIR=$base
port_base=${ZEV_TESTBED_PORT_BASE:-7100}
dir_port=$port_base auth_port=$((port_base + 1)) profile_port=$((port_base + 2))
shell_port=$((port_base + 3)) ad_port=$((port_base + 4)) content_port=$((port_base + 5)) irc_port=$((port_base + 6))
# The testbed member, as the README tells a new user, and a second one for
# a second person's shell in the same room.
member=${ZEV_TESTBED_MEMBER:-guest}
password=${ZEV_TESTBED_PASSWORD:-zevplay}
second_member=bea second_password=zevplay

. "$here/processes.sh"

# The member store lines of zevtestbed: name and community as UTF-16 code
# units in hex, the MD5 of the UTF-16LE password, the user id; a profile
# whose birth date (field 1) makes the member an adult.
member_line() {
  python3 - "$1" "$2" "$3" <<'PY'
import hashlib, sys
name, password, user = sys.argv[1], sys.argv[2], sys.argv[3]
utf16 = lambda text: "".join("%04x" % ord(c) for c in text)
digest = hashlib.md5(password.encode("utf-16-le")).hexdigest()
print("member %s %s %s %s" % (utf16(name), utf16("ZEV"), digest, user))
print("profile %s -1 -" % user)
print("profile %s 1 %s" % (user, utf16("06-15-1980")))
PY
}

install_shell() {
  local bin=$1 shell=$base/shell
  # The folders the service's files go into, as the installer makes them.
  mkdir -p "$shell/Data"
  for file in ZEVshell ZEVauth.so Zantor.so Vimbo.so TamberNW.so; do
    [[ -e $bin/$file ]] || continue
    # A hard link where the folders share a file system; a copy otherwise.
    rm -f "$shell/$file"
    ln "$bin/$file" "$shell/$file" 2>/dev/null || cp "$bin/$file" "$shell/$file"
  done
  # The game's data folders beside the library, as the build links them
  # beside its own (the placeholder set, or ZEV_GAME_DATA's).
  for folder in Srf Music Sfx Voice Filter Fonts; do
    [[ -e $bin/$folder ]] || continue
    rm -rf "$shell/$folder"
    ln -s "$(readlink -f "$bin/$folder")" "$shell/$folder"
  done
  # The game finds its dispatch server in the Zant.ini beside the library.
  cat > "$shell/Zant.ini" <<INI
[DispatchServer]
HTTPServerName=127.0.0.1
HTTPServerPort=$content_port
INI
  echo "$shell"
}

stop_all() {
  if [[ -f $base/shellcontent.path ]]; then
    "$here/shellcontent/serve" stop "$(cat "$base/shellcontent.path")" || true
    rm -f "$base/shellcontent.path"
  fi
  "$here/irc/irc-testbed.sh" stop || true
  "$here/content/content-testbed.sh" stop || true
  stop_pid "$base/ads/adserver.pid"
  stop_pid "$base/auth/zevtestbed.pid"
}

start_all() {
  local build=$1
  mkdir -p "$base/auth" "$base/ads" && chmod 700 "$base"
  local store=$base/auth/members.txt
  [[ -f $store ]] || { member_line "$member" "$password" 1001; member_line "$second_member" "$second_password" 1002; } > "$store"
  "$build/bin/zevtestbed" --dir-port "$dir_port" --auth-port "$auth_port" --profile-port "$profile_port" \
    --keys "$here/keys" --store "$store" --record "$base/auth/transcript.txt" --control "$base/auth/control.txt" \
    > "$base/auth/server.log" 2>&1 &
  echo $! > "$base/auth/zevtestbed.pid"
  wait_for_port "$dir_port" "$base/auth/zevtestbed.pid" "the directory server (see $base)"

  # The drawn sponsor movie and banners where the build made them (testbed/ads).
  local art=()
  [[ -f $build/testbed/ads/sponsor.swf ]] && art=(--art "$build/testbed/ads")
  python3 "$here/adserver/adserver.py" --port "$ad_port" --log "$base/ads/transcript.txt" \
    --advertiser "http://127.0.0.1:$shell_port/pages" "${art[@]}" > "$base/ads/server.log" 2>&1 &
  echo $! > "$base/ads/adserver.pid"
  wait_for_port "$ad_port" "$base/ads/adserver.pid" "the ad server (see $base)"

  "$here/content/content-testbed.sh" start "$build/testbed/content/www" "$content_port" "$irc_port" >/dev/null
  "$here/irc/irc-testbed.sh" start "$build/bin/zev_room_bot" "$irc_port" >/dev/null
  echo "$build/shellcontent" > "$base/shellcontent.path"
  ZEV_DIR_HOST=127.0.0.1:$dir_port ZEV_AD_HOST=127.0.0.1:$ad_port \
    "$here/shellcontent/serve" start "$build/shellcontent" "$shell_port" > "$base/shell-url.txt"
  local shell
  shell=$(install_shell "$build/bin")
  echo "zev-testbed: servers on 127.0.0.1 ports $dir_port-$irc_port, transcripts in $base"
  echo "zev-testbed: the shell is installed in $shell; member \"$member\", password \"$password\""
  cat "$base/shell-url.txt"
}

case "${1:-}" in
  start)
    build=$(cd "${2:?usage: zev-testbed.sh start BUILD-FOLDER}" && pwd)
    stop_all >/dev/null 2>&1
    # A server that does not come up takes the ones before it down again.
    trap 'stop_all >/dev/null 2>&1; echo "zev-testbed: start failed; everything stopped" >&2' ERR
    start_all "$build"
    ;;
  stop)
    stop_all
    ;;
  *)
    echo "usage: zev-testbed.sh start BUILD-FOLDER | stop" >&2
    exit 2
    ;;
esac
