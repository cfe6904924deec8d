#!/usr/bin/env bash
# Builds the programs and starts the demo: the interface box and ECU simulator on a pseudo-terminal, and Vantor on
# the example script folder and calibration, connected through the link library. Settings, runtime files and the
# desktop association are kept in build/demo/, apart from the user's own.
#
# `scripts/demo.sh kestomir` starts the log analysis program instead, on a copy of the example recordings (in
# build/demo/recordings, so edits made in the demo leave examples/ as it is).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
mode="${1:-vantor}"
case "$mode" in
  vantor | kestomir) ;;
  *) echo "usage: scripts/demo.sh [vantor | kestomir]" >&2; exit 2 ;;
esac
bash scripts/bootstrap.sh

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
cmake --preset default >/dev/null
# Only what the demo runs: the tests and benchmarks are the test command's business.
cmake --build --preset default -j "$(nproc)" --target vantor ecusim ecutalk vantor-cli kestomir-cli kestomir

bin="$root/build/default/bin"
lib="$root/build/default/lib"
demo="$root/build/demo"
mkdir -p "$demo/config/Morvane Ltd" "$demo/runtime" "$demo/data" "$demo/logs" "$demo/home"
chmod 700 "$demo/runtime"
export XDG_CONFIG_HOME="$demo/config"
export XDG_RUNTIME_DIR="$demo/runtime"
export XDG_DATA_HOME="$demo/data"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display found; running inside a virtual X server (nothing will be visible)." >&2
  exec_prefix=(xvfb-run -a)
else
  exec_prefix=()
fi

if [ "$mode" = kestomir ]; then
  # A fresh copy each time: the File Manager rewrites recordings (lap edits, info, calibrations).
  rm -rf "$demo/recordings"
  mkdir -p "$demo/recordings"
  cp "$root"/examples/recordings/*.dt[td] "$demo/recordings/"
  # The example math functions, in the configuration folder the program reads (defining replaces, so every
  # start leaves them as written here): the speed the distance is integrated from, and the longitudinal
  # acceleration derived from the speed, to set beside the recorded "Longitudinal G". Print one with e.g.
  #   kestomir-cli values build/demo/recordings/northfield_layout1.dtt --lap 2 --channel @AccelG --distance
  # with XDG_CONFIG_HOME=build/demo/config.
  "$bin/kestomir-cli" math define SpeedForSpace "Speed" --unit "Km/h" --top 300 --decimals 1 \
    --comment "The speed distances are integrated from"
  "$bin/kestomir-cli" math define AccelG "SMOOTH(DERIVE(Speed / 3.6), 20) / 9.81" --unit G --low -2 --top 2 \
    --decimals 2 --comment "Longitudinal acceleration from the speed"
  # A track layout of the example circuit, so the track window (View > Show or hide track window) has a map
  # whose marker follows the chart cursor.
  tracks="$demo/home/Documents/Kestomir/Tracks"
  mkdir -p "$tracks"
  "$bin/kestomir-cli" track build "$demo/recordings/northfield_layout1" --lap 2 --out "$tracks/northfield.trk" \
    --lateral-g "Lateral G" >/dev/null
  # The folders the program proposes (Layouts, Tracks) go under build/demo/home/Documents.
  HOME="$demo/home" exec "${exec_prefix[@]}" "$bin/kestomir" "$demo/recordings"
fi

port="$demo/ttyECU"
sim_log="$demo/ecusim.log"
# The box's own log file storage, for DownloadAllLogFilesOverSerial and `vantor-cli download-logs`: two
# recordings whenever it is empty (after a download that deleted them), and the logger adds one at each stop.
# The ECU's logger memory starts with ten minutes of driving (the ring wrapped, several laps), and fills on
# while the logger runs, so "Logger memory" > "Download logger memory" has a real-looking log to read.
box_logs="$demo/box-logs"
mkdir -p "$box_logs"
if ! ls "$box_logs"/*.dt[tT] >/dev/null 2>&1; then
  "$bin/kestomir-cli" generate "$box_logs/BOX0001.dtt" --laps 2 --channels 9 --seed 3 >/dev/null
  cp "$root/examples/recordings/northfield_layout1.dtt" "$box_logs/BOX0002.dtt"
  cp "$root/examples/recordings/northfield_layout1.dtd" "$box_logs/BOX0002.dtd"
fi
"$bin/ecusim" --link "$port" --cal "$root/examples/calibrations/example.cal" --log-files "$box_logs" --log-memory 600 >"$sim_log" 2>&1 &
sim_pid=$!
echo "$sim_pid" >"$demo/ecusim.pid"
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  grep -q '^ready' "$sim_log" 2>/dev/null && break
  sleep 0.1
done
if ! grep -q '^ready' "$sim_log"; then
  echo "demo: the simulator did not start; see $sim_log" >&2
  exit 1
fi

# The demo's update location: a local folder that Help > Check For Updates reads. It offers the build's
# own version, so the check answers "No update available"; README.md shows how to publish a newer one,
# signed with the demo's publisher key (made once here).
update="$demo/update"
mkdir -p "$update"
if [ ! -f "$demo/update-key.pem" ]; then
  (umask 077 && openssl genpkey -algorithm ed25519 -out "$demo/update-key.pem")
fi
publisher_key="$(openssl pkey -in "$demo/update-key.pem" -pubout -outform DER | base64 -w0)"
if [ ! -f "$update/update.txt" ]; then
  sed -n 's/^project(VantorSuite VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt >"$update/update.txt"
fi

# The demo's own settings. The paths (script folder, link library, the simulator's port, the update location)
# are set at every start; everything else the program stores (the open pages of the last session, the placement
# of page windows, what the settings page changed) is kept, so the session reopens after a restart.
settings="$demo/config/Morvane Ltd/Vantor2.conf"
set_setting() { # key value: replaces the key in [General], or adds it there
  local tmp="$settings.tmp"
  if grep -q "^$1=" "$settings"; then
    awk -v k="$1" -v v="$2" 'index($0, k "=") == 1 { print k "=" v; next } { print }' "$settings" >"$tmp"
  else
    awk -v k="$1" -v v="$2" '{ print } $0 == "[General]" { print k "=" v }' "$settings" >"$tmp"
  fi
  mv "$tmp" "$settings"
}
if [ ! -f "$settings" ] || ! grep -q '^\[General\]$' "$settings"; then
  # First start: the demo's preferences, which the settings page may change afterwards.
  cat >"$settings" <<CONF
[General]
TimerInterval=50
bLASTFILE=0
bRESTORESESSION=1
bSHOWAXIS=1
bSHOWBOX=1
bSHOWAXISGRID=1
CONF
fi
set_setting ScriptPath0 "$root/examples/scripts"
set_setting DLLName "$lib/libecutalk.so"
set_setting COMPort "$port"
set_setting ExtraCOMPorts "$port"
set_setting COMBaud 234000
set_setting UpdateURL "file://$update/"
set_setting UpdatePublisherKey "$publisher_key"
if [ ! -f "$demo/config/Morvane Ltd/Kestomir.conf" ]; then
  cat >"$demo/config/Morvane Ltd/Kestomir.conf" <<CONF
[Directories]
Data=$demo/logs
CONF
fi

# Connected at once, so the pages show the simulated ECU live; "Open Cal for Offline Edit" works as usual.
"${exec_prefix[@]}" "$bin/vantor" --connect
