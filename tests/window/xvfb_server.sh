# Sourced by the window tests that run the real program under Xvfb.

# start_xvfb WORK SCREEN: an Xvfb of SCREEN (WxHxD) on a free display that it
# picks itself; sets xvfb_pid and exports DISPLAY. Where it does not start,
# the test is skipped (exit code 77).
start_xvfb() {
  local work=$1 screen=$2
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "SKIP: Xvfb did not start: $(cat "$work/xvfb.log")"
    exit 77
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
}

# wait_exit: the kestran started last ($kestran_pid) ends within 10 s; sets
# exit_code. Otherwise it is a failure (the test's `fail`) and it is killed.
wait_exit() {
  exit_code=""
  for _ in $(seq 100); do
    if ! kill -0 "$kestran_pid" 2>/dev/null; then
      wait "$kestran_pid"
      exit_code=$?
      kestran_pid=""
      return 0
    fi
    sleep 0.1
  done
  fail "kestran did not end"
  kill "$kestran_pid" 2>/dev/null
  return 1
}
