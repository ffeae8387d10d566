#!/usr/bin/env bash
# Installs what is needed, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
# Like an installer, a first start gets a starting configuration: the
# built test plugins and the built-in BIOS. An existing one is left alone.
store="${VORNA_REGISTRY_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/vorna}"
if [ ! -e "$store/Software/Vorna.key" ]; then
  mkdir -p "$store/Software"
  cp tools/starter-config.key "$store/Software/Vorna.key"
fi
cd build && exec ./vorna "$@"
