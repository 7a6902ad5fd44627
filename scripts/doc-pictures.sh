#!/usr/bin/env bash
# Makes the README's pictures again from the current build: the editor at
# 100 % in Classic and Vintage (the screenshot tool, under Xvfb) and the
# measured static curve and attack and release traces (the command-line host
# rendering through the built bundle). Build first (scripts/build.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KESTREL_BUILD_DIR:-$root/build}"
docs="$root/docs"

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-doc-pictures.XXXXXX")
trap 'rm -rf "$work"' EXIT

HOME="$work/home" xvfb-run -a -s "-screen 0 2560x1600x24" \
    "$build/tools/kestrel-screenshot/kestrel-screenshot" "$work/shots" --quick >/dev/null
cp "$work/shots/classic-100.png" "$docs/kestrel-classic.png"
cp "$work/shots/vintage-100.png" "$docs/kestrel-vintage.png"

HOME="$work/home" python3 "$root/tools/doc-figures/doc_figures.py" \
    --render "$build/tools/kestrel-render/kestrel-render" \
    --plugin "$build/Kestrel_artefacts/Release/VST3/Kestrel.vst3" --out "$docs"
