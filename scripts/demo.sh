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
"$bin/ecusim" --link "$port" --cal "$root/examples/calibrations/example.cal" >"$sim_log" 2>&1 &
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
