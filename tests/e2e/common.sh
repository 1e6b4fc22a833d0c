# Sourced by the end-to-end scripts: their start and an X server of the
# test's own.

# e2e_begin TOOL...: skips the test (status 77) unless every tool is
# installed, and makes the folder $work, removed at exit together with the
# X server and the program still running ($pid).
e2e_begin() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  # The GL libraries unload themselves at exit, which leaves the leak
  # checker unable to name their leaks; the unit tests check the program's own.
  export ASAN_OPTIONS=detect_leaks=0
  work=$(mktemp -d)
  pid=
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; stop_x_server; rm -rf "$work"' EXIT
}

# Why not xvfb-run -a: it picks the first display number without a lock
# file in /tmp before any server has bound it, and lets the server find out
# whether it is free. Under load the servers of other checkouts' test runs
# start at the same moment, and a server in another /tmp (a chroot) leaves
# no lock file here; an end-to-end run has been seen, once in many, to find
# no display. Here the server itself takes a number whose sockets it can
# bind (-displayfd), so none that another server on the machine holds, and
# writes it once it accepts connections; only then does the test go on.

# wait_window: sets win to the visible window of the program $pid, waiting
# up to 10 s for it; fails the test without one.
wait_window() {
  win=
  for _ in $(seq 200); do
    win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$win" ] && return 0
    sleep 0.05
  done
  fail "no window appeared"
}

# start_x_server [SERVER ARGS...]: starts Xvfb with the arguments (default
# one 1280 x 1024 screen of 24 bits), waits until it accepts connections,
# and exports DISPLAY. The server ends with the script (stop_x_server).
start_x_server() {
  local args=("$@")
  [ ${#args[@]} -gt 0 ] || args=(-screen 0 1280x1024x24)
  x_dir=$(mktemp -d)
  : >"$x_dir/display"
  # -noreset: the server would otherwise reset each time its last client
  # leaves, and a program started in that moment finds no display.
  Xvfb -displayfd 3 -nolisten tcp -noreset "${args[@]}" 3>"$x_dir/display" 2>"$x_dir/log" &
  x_pid=$!
  local number=
  for _ in $(seq 600); do
    # read succeeds only on a whole line: the number is written at once.
    read -r number <"$x_dir/display" 2>/dev/null && [[ $number =~ ^[0-9]+$ ]] && break
    number=
    kill -0 "$x_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$number" ]; then
    echo "FAIL: the X server did not start"
    cat "$x_dir/log"
    stop_x_server
    exit 1
  fi
  export DISPLAY=:$number
  unset XAUTHORITY
}

stop_x_server() {
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null && wait "$x_pid" 2>/dev/null
  x_pid=
  [ -n "${x_dir:-}" ] && rm -rf "$x_dir"
  x_dir=
}
