#!/usr/bin/env bash
# Builds the player and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
echo "The player is not built yet: the class library is being laid down first."
