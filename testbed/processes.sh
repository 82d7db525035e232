# Process helpers shared by the testbed's start and stop scripts (sourced,
# not run). Every server is stopped by the pid its script recorded.

# Running, and not yet a zombie waiting for whoever adopted it to reap it.
alive() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z ]]
}

# stop_pid <pid file>: ends the process named in the file, waits up to 5 s
# for it to go, and removes the file.
stop_pid() {
  local file=$1
  [[ -f $file ]] || return 0
  local pid
  pid=$(cat "$file")
  if alive "$pid"; then
    kill "$pid"
    for _ in $(seq 100); do alive "$pid" || break; sleep 0.05; done
  fi
  rm -f "$file"
}

# wait_for_port <port> <pid file> <what>: waits up to 10 s for a listener
# on the loopback port, giving up early when the server named by the pid
# file has died.
wait_for_port() {
  local port=$1 pid_file=$2 what=$3
  for _ in $(seq 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    [[ -f $pid_file ]] && ! alive "$(cat "$pid_file")" && break
    sleep 0.05
  done
  echo "testbed: $what did not start on port $port" >&2
  return 1
}
