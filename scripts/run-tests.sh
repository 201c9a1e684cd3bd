#!/usr/bin/env bash
# Installs what is missing, builds Vantrel, and runs every test: once as built, once with
# AddressSanitizer and UndefinedBehaviorSanitizer. Also checks the code's format.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)

echo "== format"
git -C "$root" ls-files '*.cpp' '*.h' | (cd "$root" && xargs clang-format --dry-run -Werror)

run_suite() { # build folder, ctest options, cmake options...
    local build=$1 ctest_options=$2
    shift 2
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@"
    cmake --build "$build" -j"$jobs"
    # shellcheck disable=SC2086
    (cd "$build" && ctest --output-on-failure -j"$jobs" $ctest_options)
}

echo "== tests"
run_suite "$root/build" ""
# The tests that start the real programs stay with the first pass: under the sanitizers they
# would only time the slower program, and the code they reach is tested in-process here.
echo "== tests with sanitizers"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
run_suite "$root/build-sanitize" "-LE program" -DVANTREL_SANITIZE=ON
