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
  cat > "$store/Software/Vorna.key" <<'KEY'
[Software\Vorna]
"Bios"="HLE"
"GS"="test_gs.so"
"SPU2"="test_spu2.so"
"CDVD"="test_cdvd.so"
"PAD1"="test_pad.so"
"PAD2"="test_pad_b.so"
"PluginsDir"="tests\\plugins\\"
"BiosDir"="Bios\\"
"PsxOut"=dword:00000001
"Cpu"=dword:00000001
"varLog"=dword:00000000
"Lang"="en"
KEY
fi
cd build && exec ./vorna "$@"
