#!/bin/sh
# Builds examples/calibrations/example.cal: 16384 zero bytes, then each of cal_header.lua,
# cal_variables.lua and cal_maps.lua that exists fills its own area, run by vantor-cli with the
# example script folder.
#
# usage: examples/tools/make_example_cal.sh [path/to/vantor-cli]
#        (or set VANTOR_CLI; by default the newest build/*/bin/vantor-cli of the repository)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
examples=$(dirname "$here")
repo=$(dirname "$examples")

cli=${1:-${VANTOR_CLI:-}}
if [ -z "$cli" ]; then
    cli=$(ls -t "$repo"/build/*/bin/vantor-cli 2>/dev/null | head -n 1 || true)
fi
if [ -z "$cli" ] || [ ! -x "$cli" ]; then
    echo "make_example_cal.sh: vantor-cli not found; build it or pass its path" >&2
    exit 2
fi

out="$examples/calibrations/example.cal"
mkdir -p "$examples/calibrations"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# vantor-cli keeps settings (LastFile) like the program; keep the user's own out of this.
XDG_CONFIG_HOME="$work/config"
export XDG_CONFIG_HOME

cal="$work/example.cal"
head -c 16384 /dev/zero > "$cal"
for part in cal_header.lua cal_variables.lua cal_maps.lua; do
    if [ -f "$here/$part" ]; then
        "$cli" --scripts "$examples/scripts" --cal "$cal" --run "$here/$part" --save "$cal"
    fi
done

size=$(wc -c < "$cal" | tr -d ' ')
if [ "$size" != 16384 ]; then
    echo "make_example_cal.sh: example.cal is $size bytes, expected 16384" >&2
    exit 1
fi
# Replace the published file in one step.
cp "$cal" "$out.tmp.$$"
mv "$out.tmp.$$" "$out"
echo "wrote $out"
