#!/bin/bash
# A yardstick that is not ours: the integer kernel ee_bench_crc built twice
# from the same C file, as a console program for vorna-run and as a static
# Linux MIPS32 program for qemu-user's translator, run for the same rounds.
# Each pass runs qemu, the interpreter and the recompiler once, in turn, so
# that the machine's drift touches all three alike; the medians of the
# per-pass times and of the per-pass ratios are printed. Times are the
# processes' own user+sys seconds (and wall seconds) from /usr/bin/time.
#   bench/qemu_yardstick.sh [BUILD_DIR] [ROUNDS] [PASSES]
# Needs Debian's qemu-user (installed here when missing and we are root)
# and the mipsel-linux-gnu cross compiler that the guest programs use.
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
rounds=${2:-4000}
passes=${3:-5}
runner=$build/tests/runner/vorna-run
[ -x "$runner" ] || { echo "no $runner: build first" >&2; exit 2; }

if ! command -v qemu-mipsel >/dev/null; then
    if [ "$(id -u)" = 0 ]; then
        apt-get install -y qemu-user >/dev/null
    else
        echo "qemu-mipsel missing: install Debian's qemu-user" >&2
        exit 2
    fi
fi
[ -x /usr/bin/time ] || { echo "/usr/bin/time missing: install Debian's time" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lib=$src/tests/guest/lib
kernel=$src/tests/guest/ee/ee_bench_crc.c
common=(-mabi=32 -nostdlib -static -ffreestanding -fno-builtin -fno-pic -mno-abicalls -G0 -O2
        -I"$lib" -DBENCH_ROUNDS="$rounds" -Wl,--build-id=none)
mipsel-linux-gnu-gcc -DVORNA_GUEST_EE -march=r5900 -msingle-float -mno-check-zero-division "${common[@]}" \
    -T "$lib/ee.ld" "$lib/crt0.S" "$kernel" -o "$work/console.elf"
mipsel-linux-gnu-gcc -march=mips32 "${common[@]}" "$src/bench/linux/start.S" "$kernel" -o "$work/linux"

# An older runner without --cpu runs the interpreter alone.
cpus=(interp rec)
usage=$("$runner" 2>&1 || true)
grep -q -- --cpu <<<"$usage" || cpus=(interp)
cpuArgs() { [ ${#cpus[@]} = 1 ] || echo "--cpu $1"; }

# Both builds must agree before anything is timed: the Linux one exits
# with the prime count's low byte (1028 primes below 8192).
status=0
qemu-mipsel -cpu 24Kc "$work/linux" || status=$?
[ "$status" = 4 ] || { echo "the Linux build exited with $status, not 4" >&2; exit 1; }
for cpu in "${cpus[@]}"; do
    "$runner" $(cpuArgs $cpu) "$work/console.elf" >/dev/null 2>&1 || {
        echo "vorna-run --cpu $cpu did not finish the kernel" >&2
        exit 1
    }
done

# One timed run: prints "user+sys wall".
timed() {
    /usr/bin/time -f '%U %S %e' -o "$work/t" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$work/t" | awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/rows"
for ((p = 0; p < passes; p++)); do
    q=$(timed qemu-mipsel -cpu 24Kc "$work/linux")
    i=$(timed "$runner" $(cpuArgs interp) "$work/console.elf")
    r="0 0"
    [ ${#cpus[@]} = 1 ] || r=$(timed "$runner" --cpu rec "$work/console.elf")
    echo "$q $i $r" >>"$work/rows"
done

col() { awk -v c="$1" '{ print $c }' "$work/rows" | median; }
ratio() { awk -v a="$1" -v b="$2" '{ print $a / $b }' "$work/rows" | median; }
echo "ee_bench_crc, $rounds rounds, $passes passes (medians; cpu = user+sys seconds)"
printf '%-22s cpu %7.3f s  wall %7.3f s\n' "qemu-mipsel -cpu 24Kc" "$(col 1)" "$(col 2)"
printf '%-22s cpu %7.3f s  wall %7.3f s  cpu/qemu %6.2fx  wall/qemu %6.2fx\n' \
    "vorna-run interp" "$(col 3)" "$(col 4)" "$(ratio 3 1)" "$(ratio 4 2)"
[ ${#cpus[@]} = 1 ] || printf '%-22s cpu %7.3f s  wall %7.3f s  cpu/qemu %6.2fx  wall/qemu %6.2fx\n' \
    "vorna-run rec" "$(col 5)" "$(col 6)" "$(ratio 5 1)" "$(ratio 6 2)"
