# Shared by the benchmark run scripts (sourced, not run): installs the Debian packages a script
# needs, and starts a private X server and session bus in a throw-away folder, all stopped and
# removed on exit. Sets `work` (the folder), `pids` (what to stop), `xserver` (the X server's
# process) and DISPLAY and the XDG and bus variables.

ensure_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  local sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own (Xvfb prints its number once it accepts clients) and a private bus.
start_session() {
  local screen="$1"
  Xvfb -displayfd 1 -nolisten tcp -screen 0 "$screen" >"$work/display" 2>"$work/xvfb.log" &
  xserver=$!
  pids+=($xserver)
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  [[ -s "$work/display" ]] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -1 "$work/display")"
  mkdir -p "$work/config" "$work/data" "$work/runtime"
  chmod 700 "$work/runtime"
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/bus"
  dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile 2>"$work/dbus.log" &
  pids+=($!)
  for _ in $(seq 50); do [[ -S "$work/runtime/bus" ]] && break; sleep 0.1; done
}

# The process named `name` that `parent` started: a peer in a terminal is the terminal's child
# (the shell execs it). Never another user's or another run's copy of the same program.
child_named() {
  local parent="$1" name="$2" found=""
  for _ in $(seq 50); do
    found="$(pgrep -P "$parent" -x "$name" || true)"
    [[ -n "$found" ]] && break
    sleep 0.1
  done
  [[ -n "$found" ]] || { echo "$name did not start"; exit 1; }
  echo "$found"
}

# A tray host at the screen's top right, as a panel would hold the app's item.
start_tray_host() {
  trayer --edge top --align right --widthtype request --height 24 --SetDockType true >"$work/tray.log" 2>&1 &
  pids+=($!)
  sleep 1
}

# The app's and btop's settings for a measured run: the welcome counts as seen (a first launch
# would open it beside what is measured) and btop refreshes once a second, as the app samples.
write_run_settings() {
  mkdir -p "$work/config/btop" "$work/config/vorbel"
  printf '{\n  "welcomeShown": true\n}\n' >"$work/config/vorbel/com.kelmora.vorbel.json"
  printf 'update_ms = 1000\nshown_boxes = "cpu mem net proc"\n' >"$work/config/btop/btop.conf"
}
