#!/usr/bin/env bash
# Builds the plug-in in Release, installs it into ~/.clap and renders a demo phrase.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEN_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)" --target Zentaril zen-clap-host
mkdir -p "$HOME/.clap" out
rm -rf "$HOME/.clap/Zentaril.clap" "$HOME/.clap/resources"
cp "$build/plugin/Zentaril.clap" "$HOME/.clap/"
cp -r "$build/plugin/resources" "$HOME/.clap/"
"$build/tools/zen-clap-host" --render "$HOME/.clap/Zentaril.clap" --out out/demo.wav
