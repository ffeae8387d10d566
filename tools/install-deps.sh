#!/usr/bin/env bash
# Installs everything the build, the tests and the program need on Debian 12.
# (gcc-multilib itself conflicts with the mipsel cross compiler, so the
# versioned multilib packages are installed instead.)
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
  build-essential cmake pkg-config gcc-12-multilib g++-12-multilib \
  gcc-mipsel-linux-gnu binutils-mipsel-linux-gnu \
  libgtk-3-dev:i386 libmpeg2-4-dev:i386 \
  googletest gettext xorriso xvfb xauth clang libclang-rt-14-dev \
  file ca-certificates
