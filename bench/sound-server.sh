#!/usr/bin/env bash
# Plays a generated disc through the player's audio output into a private
# PulseAudio server, beside paplay, and prints the tables of bench/README.md.
#   bench/sound-server.sh [--loaded] [--runs N] [--seconds S] [--transitions N] [--joins N]
#                         [--stalls N] [--sink quick|norewinds|pipe] [--latency-msec MS]
# Needs the build (build/bench/kestrune-bench-sound) and the Debian packages
# pulseaudio, pulseaudio-utils and, for --loaded, stress-ng.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bench=${KESTRUNE_BENCH:-$here/build/bench/kestrune-bench-sound}
loaded=0 runs=1 seconds=60 transitions=20 joins=0 stalls=0 kind=quick latency=
while (($#)); do
  case $1 in
    --loaded) loaded=1 ;;
    --runs) runs=$2; shift ;;
    --seconds) seconds=$2; shift ;;
    --transitions) transitions=$2; shift ;;
    --joins) joins=$2; shift ;;
    --stalls) stalls=$2; shift ;;
    --sink) kind=$2; shift ;;
    --latency-msec) latency=$2; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

dir=$(mktemp -d /tmp/kestrune-sound.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

# A server of our own: nothing but two null sinks and a socket, no session bus.
export XDG_RUNTIME_DIR=$dir HOME=$dir PULSE_SERVER=unix:$dir/native
# The player's sink: a quick null sink (it can take back what it took in), a
# null sink that cannot (it takes in 50 ms at a time), or a pipe sink drained
# at the pace of the clock by the benchmark itself (its pipe lags ~186 ms,
# and cannot give back what it holds).
case $kind in
  quick) player="module-null-sink sink_name=player" ;;
  norewinds) player="module-null-sink sink_name=player norewinds=1"
    export KESTRUNE_BENCH_RECORD_LATENCY_MSEC=default ;;
  pipe) mkfifo "$dir/pipe"
    player="module-pipe-sink sink_name=player file=$dir/pipe format=s16le rate=44100 channels=2"
    export KESTRUNE_BENCH_PLAYER_PIPE=$dir/pipe ;;
  *) echo "unknown sink $kind" >&2; exit 2 ;;
esac
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$dir/server.log" \
  -L "$player" -L "module-null-sink sink_name=peer" \
  -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" >/dev/null 2>&1 &
pids+=($!)
export KESTRUNE_BENCH_SERVER_PID=$! KESTRUNE_BENCH_STALLS=$stalls
# A stream buffer asked for by the user's setting, for the player alone.
[[ -n $latency ]] && export KESTRUNE_BENCH_PLAYER_LATENCY_MSEC=$latency
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null
# Keep both sinks running on silence: a sink that starts from idle loses the
# first milliseconds of its monitor, which would look like lost frames.
for sink in player peer; do
  pacat --raw --format=s16le --rate=44100 --channels=2 -d "$sink" </dev/zero 2>/dev/null &
  pids+=($!)
done

echo "Player's sink: $kind${latency:+, PULSE_LATENCY_MSEC=$latency for the player}"
if ((loaded)); then
  stress-ng --cpu "$(nproc)" --quiet >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  echo "Loaded: stress-ng --cpu $(nproc) beside it"
else
  echo "Quiet"
fi
echo
if ((runs > 0)); then
  echo "Whole disc of ${seconds} s, player and paplay side by side, ${runs} run(s):"
  echo
  "$bench" continuous "$runs" "$seconds"
  echo
fi
if ((transitions > 0)); then
  echo "Changes of state, ${transitions} of each kind:"
  echo
  "$bench" transitions "$transitions"
fi
if ((joins > 0)); then
  echo
  echo "Joins, ${joins} underruns and ${joins} volume steps of each spacing, ${stalls} stalls of the server:"
  echo
  "$bench" joins "$joins"
fi
