#!/usr/bin/env bash
# Switches the ignition of the demo's simulated ECU (started by scripts/demo.sh): "off", then "on" when
# the program asks for it while programming the ECU from a file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pid_file="$root/build/demo/ecusim.pid"
case "${1:-}" in
  off) signal=USR1 ;;
  on) signal=USR2 ;;
  *) echo "usage: scripts/ignition.sh off|on" >&2; exit 2 ;;
esac
if [ ! -f "$pid_file" ] || ! kill -0 "$(cat "$pid_file")" 2>/dev/null; then
  echo "ignition: the demo's simulator is not running (start scripts/demo.sh first)" >&2
  exit 1
fi
kill "-$signal" "$(cat "$pid_file")"
echo "ignition $1"
