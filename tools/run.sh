#!/usr/bin/env bash
# Starts TIRLU. Without a display it makes a screenshot run of a copy of the
# demonstration data folder and says where the picture is.
set -euo pipefail
build=${1:-build}
binary="$build/bin/TIRLU"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$binary"
fi
demo="$build/demo-data"
rm -rf "$demo"
cp -r demo/data "$demo"
shot="$PWD/$build/tirlu-screenshot.png"
echo "No display: taking a screenshot of the demonstration data..."
QT_QPA_PLATFORM=offscreen VAMSU_DATA="$PWD/$demo" VAMSU_FOTO="$shot" "$binary"
echo "Screenshot: $shot"
