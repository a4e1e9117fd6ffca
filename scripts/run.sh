#!/usr/bin/env bash
# Builds the player and starts it from the repository root, where it keeps its
# profiles (VORML.INI, VORML._QZ). The drive: CDAUDIO_DRIVE when it is set, else
# the system's CD drive, else a demo disc generated once into build/demo-tray/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

if [ -z "${CDAUDIO_DRIVE:-}" ]; then
  if [ -e /dev/sr0 ]; then
    export CDAUDIO_DRIVE=/dev/sr0
  elif [ -e /dev/cdrom ]; then
    export CDAUDIO_DRIVE=/dev/cdrom
  else
    tray=build/demo-tray
    if [ ! -f "$tray/demo.cue" ]; then
      # Written aside and moved in whole, so an interrupted run leaves no half disc.
      rm -rf "$tray.part"
      mkdir -p "$tray.part"
      build/tools/mkdisc/kestrune-mkdisc --out "$tray.part/demo.cue" 34 52 21 45 28 60 39 24 57 31
      rm -rf "$tray"
      mv "$tray.part" "$tray"
    fi
    export CDAUDIO_DRIVE="$PWD/$tray"
  fi
fi
echo "Drive: $CDAUDIO_DRIVE"
exec build/app/kestrune
