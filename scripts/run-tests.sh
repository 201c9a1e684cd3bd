#!/usr/bin/env bash
# Installs what is missing, builds Vantrel, and runs every test: once as built, once with
# AddressSanitizer and UndefinedBehaviorSanitizer. Also checks the code's format.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" test
jobs=$(nproc)

echo "== format"
git -C "$root" ls-files '*.cpp' '*.h' | (cd "$root" && xargs clang-format --dry-run -Werror)

run_suite() { # build folder, cmake options...
    local build=$1
    shift
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@"
    cmake --build "$build" -j"$jobs"
    (cd "$build" && ctest --output-on-failure -j"$jobs")
}

echo "== tests"
run_suite "$root/build"
# The Debian package comes from a Release copy of the two programs in a build folder of its own:
# a step here rather than a test in the Debug tree, which would start a second build inside ctest
# (and again in the sanitizer pass). Its contents and every package it depends on are checked.
echo "== package"
deb=$("$root/scripts/package-deb.sh" "$root/build-package/out" | tail -1)
"$root/tests/package/check-deb.sh" "$deb"
# The tests that start the real programs (label "program") stay with the first pass: they drive
# the program from outside, and the code they reach is tested in-process here too.
echo "== tests with sanitizers"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
run_suite "$root/build-sanitize" -DVANTREL_SANITIZE=ON -DVANTREL_PROGRAM_TESTS=OFF
