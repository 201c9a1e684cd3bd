#!/usr/bin/env bash
# Builds a Release copy of vantrel3 and launch_vn (nothing else) and packs them as a Debian
# package, vantrel_<version>_amd64.deb, in OUT-DIR (default: the current folder).
# Usage: scripts/package-deb.sh [OUT-DIR]
# The build folder is build-package/ beside the sources (VANTREL_PACKAGE_BUILD names another).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-.}")
build=${VANTREL_PACKAGE_BUILD:-$root/build-package}
"$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF \
    -DVANTREL_BENCH=OFF >/dev/null
cmake --build "$build" --target vantrel3 launch_vn -j"$(nproc)"
# CPack installs the build into a scratch folder, asks dpkg-shlibdeps for the libraries' packages
# and writes the package; keep its own files in the build folder.
rm -f "$build"/packages/vantrel_*.deb
(cd "$build" && cpack -G DEB -B "$build/packages" >/dev/null)
mkdir -p "$out"
for deb in "$build"/packages/vantrel_*_amd64.deb; do
    cp "$deb" "$out/"
    echo "$out/$(basename "$deb")"
done
