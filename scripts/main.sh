#!/usr/bin/env bash
# The main job: set up the machine, build the VST3 plug-in, install it where
# Linux VST3 hosts look for it (~/.vst3), and run audio through the installed
# bundle with the command-line host.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KESTREL_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target Kestrel_VST3 kestrel-render

bundle="$build/Kestrel_artefacts/Release/VST3/Kestrel.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Kestrel.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "installed: $HOME/.vst3/Kestrel.vst3"

mkdir -p "$build/renders"
out="$build/renders/drums-compressed.wav"
"$build/tools/kestrel-render/kestrel-render" --plugin "$HOME/.vst3/Kestrel.vst3" --list
"$build/tools/kestrel-render/kestrel-render" --plugin "$HOME/.vst3/Kestrel.vst3" \
    --out "$out" threshold=-24 ratio=4:1 Attack=10 Release=120
