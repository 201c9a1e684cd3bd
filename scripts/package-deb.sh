#!/usr/bin/env bash
# Builds a Release copy of vantrel3 and launch_vn (nothing else) and packs them as a Debian
# package, vantrel_<version>_amd64.deb, in OUT-DIR (default: the current folder).
# Usage: scripts/package-deb.sh [OUT-DIR]
# The build folder is build-package/ beside the sources (VANTREL_PACKAGE_BUILD names another).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-.}")
build=${VANTREL_PACKAGE_BUILD:-$root/build-package}
"$root/scripts/setup.sh" package

# Debian's build flags with every hardening feature (stack protector, fortified functions, PIE,
# read-only relocations bound at start), asked from dpkg-buildflags in the source folder so that
# its file prefix map takes the sources' own path out of the programs. They go to the cache on
# every run: CMake reads CFLAGS and the like from the environment only on the first configure.
# The project is C++ alone; the C flags are there for whatever C a later version may hold.
flag() { (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
cppflags=$(flag CPPFLAGS)
ldflags=$(flag LDFLAGS)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF \
    -DVANTREL_BENCH=OFF --no-warn-unused-cli \
    -DCMAKE_C_FLAGS="$cppflags $(flag CFLAGS)" -DCMAKE_CXX_FLAGS="$cppflags $(flag CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
# The programs, the decoding helper, their manual pages and the package's change log.
cmake --build "$build" --target vantrel3 launch_vn vantrel-decode vantrel-sound vantrel_man_pages \
    vantrel_changelog -j"$(nproc)"
# CPack installs the build into a scratch folder, asks dpkg-shlibdeps for the libraries' packages
# and writes the package; keep its own files in the build folder.
rm -f "$build"/packages/vantrel_*.deb
(cd "$build" && cpack -G DEB -B "$build/packages" >/dev/null)
mkdir -p "$out"
for deb in "$build"/packages/vantrel_*_amd64.deb; do
    cp "$deb" "$out/"
    echo "$out/$(basename "$deb")"
done
