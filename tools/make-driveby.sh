#!/usr/bin/env bash
# Synthesises assets/driveby.wav, the start sound: a car passing by. The engine's pitch falls
# as it goes past (Doppler), its sound swells and fades, with road noise under it.
# Needs sox. The result is committed; run this only to change the sound.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rate=(-r 22050 -c 1 -b 16)
sox -n "${rate[@]}" "$tmp/engine.wav" synth 2.4 sawtooth 170-108 vol 0.5
sox -n "${rate[@]}" "$tmp/low.wav" synth 2.4 square 85-54 vol 0.25
sox -n "${rate[@]}" "$tmp/road.wav" synth 2.4 brownnoise vol 0.35
sox -m "$tmp/engine.wav" "$tmp/low.wav" "$tmp/road.wav" "$tmp/mix.wav"
sox "$tmp/mix.wav" assets/driveby.wav lowpass 1800 fade q 1.0 2.4 1.3 norm -3
