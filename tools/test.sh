#!/usr/bin/env bash
# Builds and runs every test: once plainly, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. VORNA_JOBS sets the parallelism (default: all
# cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=${VORNA_JOBS:-$(nproc)}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
# The recompilers need a 32-bit x86 process.
file build/vorna | grep -q 'ELF 32-bit LSB.*Intel 80386' || { file build/vorna; exit 1; }
ctest --test-dir build --output-on-failure -j"$jobs"

# Leak reports are off: GTK and the test plugins keep their allocations.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVORNA_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

# Fuzz targets: a clang build with libFuzzer and ASan (tests/fuzz). Each
# tests/fuzz/<name>_fuzz.cpp is build-fuzz/fuzz/fuzz_<name>; its corpus is
# seeded with the build outputs that tests/fuzz/<name>.seeds lists, and a
# fixed number of runs must find nothing.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNA_FUZZ=ON
cmake --build build-fuzz -j"$jobs" --target fuzz_targets
for harness in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$harness" _fuzz.cpp)
  corpus=build-fuzz/fuzz/$name-corpus
  rm -rf "$corpus" && mkdir -p "$corpus"
  if [ -f "tests/fuzz/$name.seeds" ]; then
    while read -r pattern; do
      if [ -n "$pattern" ]; then cp build-fuzz/$pattern "$corpus"/; fi
    done < "tests/fuzz/$name.seeds"
  fi
  "build-fuzz/fuzz/fuzz_$name" -runs="${VORNA_FUZZ_RUNS:-200000}" -seed=1 "$corpus"
done
