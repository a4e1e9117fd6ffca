#!/usr/bin/env bash
# Configures (once) and builds into build/. Incremental after the first run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
jobs=${KESTRUNE_JOBS:-$(nproc)}
cmake --build build --parallel "$jobs" "$@"
