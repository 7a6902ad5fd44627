#!/usr/bin/env bash
# Installs every Debian package that building, testing and the tools need,
# then fetches the interface typefaces into their cache (scripts/fetch-fonts.sh).
# Safe to run again: it asks apt only for what is missing, and fetches nothing
# that is already cached with the right sum.
set -euo pipefail

packages=(
    # compiler tool chain (usually present already); patch mends JUCE's VST3
    # wrapper in a copy made at configure time (patches/)
    build-essential cmake pkg-config ccache patch
    # JUCE 7.0.5 with its VST3 SDK and CMake package; pulls in the X11, ALSA,
    # freetype and image libraries its modules compile against
    juce-modules-source
    # codec libraries that Debian's JUCE leaves out of its sources
    libflac-dev libvorbis-dev libogg-dev
    # tests and benchmark; perf to find where the benchmark's time goes
    googletest libgtest-dev libgmock-dev libbenchmark-dev linux-perf
    # the open stereo compressor that the command-line host's comparison times
    # beside the plug-in (LV2); callgrind counts instructions for speed work
    lsp-plugins-lv2 valgrind
    # interface tests (window tests under Xvfb talk to the X server through
    # libX11 first); the artwork is rendered from SVG and stored as RGBA PNG
    xvfb xauth libx11-dev librsvg2-bin pngcrush fontconfig
    # typing tests press keys through the X server (XTEST), on a bare server
    # and under openbox, a window manager that moves the focus on every click
    libxtst-dev openbox
    # characters the embedded typefaces lack (a preset named in Japanese or
    # Chinese) are drawn with a system font that fontconfig finds; FreeType
    # reads the embedded fonts' character maps. One outline font with CJK
    # glyphs, as a single TrueType file (JUCE 7 does not list font
    # collections), so that every machine can draw such names and test them.
    libfontconfig-dev libfreetype-dev fonts-droid-fallback
    # locale sources: the editor and slider tests build a German numeric locale
    locales
    # the README's measured pictures (tools/doc-figures) are drawn by a script
    python3
)
# npm fetches the typefaces; a Node.js from elsewhere may already bring it
if ! command -v npm >/dev/null; then
    packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "setup: all packages present"
fi

"$(dirname "${BASH_SOURCE[0]}")/fetch-fonts.sh" >/dev/null
