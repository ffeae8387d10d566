#!/usr/bin/env bash
# Installs everything the build, the tests and the program need on Debian 12
# (x86-64 with the i386 multiarch). Does nothing when all of it is present.
# (gcc-multilib itself conflicts with the mipsel cross compiler, so the
# versioned multilib packages are installed instead.)
set -euo pipefail
packages=(
  build-essential cmake pkg-config file ca-certificates
  # the 32-bit build, with the 32-bit sanitizer runtimes
  gcc-12-multilib g++-12-multilib lib32asan8 lib32ubsan1
  # guest test programs
  gcc-mipsel-linux-gnu binutils-mipsel-linux-gnu
  # libraries of the program, from the i386 multiarch
  libgtk-3-dev:i386 libmpeg2-4-dev:i386
  # GTK's 32-bit SVG loader: without it every start warns about its icons
  librsvg2-common:i386
  # tests: GoogleTest sources, catalogues, disc images, a display for windows
  googletest gettext xorriso xvfb xauth clang libclang-rt-14-dev
  # tests: MPEG streams for the IPU, encoded at test time
  ffmpeg
)

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  missing=("${packages[@]}")
else
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
fi
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
