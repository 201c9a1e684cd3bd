#!/usr/bin/env bash
# Builds the libFuzzer drivers with clang and runs each for SECONDS (default 60), starting from
# its corpus in fuzz/corpus. Inputs that reach new code are kept in BUILD/corpus/<driver>; a
# crash ends that driver's run and leaves its input as BUILD/crash-<driver>-*, to be fixed and
# then added to fuzz/corpus/<driver> so that ctest replays it from then on.
# Usage: scripts/fuzz.sh [SECONDS] [DRIVER...]   (BUILD: $VANTREL_FUZZ_BUILD or build-fuzz)
set -euo pipefail
seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTREL_FUZZ_BUILD:-$root/build-fuzz}
drivers=("$@")
if [ ${#drivers[@]} -eq 0 ]; then # every driver in fuzz/
    for source in "$root"/fuzz/fuzz_*.cpp; do
        name=$(basename "$source" .cpp)
        drivers+=("${name#fuzz_}")
    done
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF -DVANTREL_WERROR=OFF -DVANTREL_X11=OFF >/dev/null
cmake --build "$build" -j2 --target "${drivers[@]/#/fuzz_}"

status=0
for driver in "${drivers[@]}"; do
    mkdir -p "$build/corpus/$driver"
    echo "== fuzz_$driver for ${seconds} s"
    if ! "$build/fuzz/fuzz_$driver" -max_total_time="$seconds" -max_len=65536 \
        -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build/crash-$driver-" "$build/corpus/$driver" \
        "$root/fuzz/corpus/$driver"; then
        echo "fuzz_$driver found a fault: see $build/crash-$driver-*" >&2
        status=1
    fi
done
exit $status
