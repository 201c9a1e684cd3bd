#!/usr/bin/env bash
# Checks a Vantrel Debian package: the files it must hold, the xscreensaver description naming
# the saver's command line, the menu entry, the change log and manual pages written for the
# package's version, what it depends on, recommends and suggests (Qt's Wayland platform a
# dependency, xscreensaver only suggested), that its description names Wayland and the idle
# watcher, that every package it names exists in the package archive that apt knows,
# and, when lintian is installed, that lintian finds no error and no warning in it.
# Usage: tests/package/check-deb.sh vantrel_<version>_amd64.deb
set -euo pipefail
deb=$1
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

case "$(basename "$deb")" in
vantrel_*_amd64.deb) ;;
*) fail "the package is not named vantrel_<version>_amd64.deb: $deb" ;;
esac

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
for file in /usr/bin/vantrel3 /usr/bin/launch_vn /usr/libexec/vantrel/vantrel-decode \
    /usr/libexec/vantrel/vantrel-sound \
    /usr/share/applications/vantrel-settings.desktop \
    /usr/share/icons/hicolor/scalable/apps/vantrel.svg \
    /usr/share/vantrel/vantrel.html /usr/share/vantrel/vn.dll \
    /usr/share/xscreensaver/config/vantrel3.xml \
    /usr/share/man/man1/vantrel3.1.gz /usr/share/man/man1/launch_vn.1.gz \
    /usr/share/doc/vantrel/copyright /usr/share/doc/vantrel/changelog.gz; do
    grep -qx "$file" <<<"$contents" || fail "missing $file"
done
# Only what the programs need: no test programs, headers or static libraries.
unwanted=$(grep -E '(/tst_|\.a$|\.h$|/include/)' <<<"$contents" || true)
[ -z "$unwanted" ] || fail "files that do not belong: $unwanted"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb --extract "$deb" "$scratch"
for program in usr/bin/vantrel3 usr/bin/launch_vn usr/libexec/vantrel/vantrel-decode \
    usr/libexec/vantrel/vantrel-sound; do
    [ -x "$scratch/$program" ] || fail "/$program is not executable"
done
xml=$scratch/usr/share/xscreensaver/config/vantrel3.xml
grep -q '<screensaver name="vantrel3" _label="Vantrel">' "$xml" || fail "the description's name"
grep -q '<command arg="/s"/>' "$xml" || fail "the description's command line"
entry=$scratch/usr/share/applications/vantrel-settings.desktop
grep -q '^Exec=launch_vn' "$entry" || fail "the menu entry does not run launch_vn"
# The programs' windows name this entry as their Wayland app id (tests/wayland); on X11 their
# class is the program's name.
grep -qx 'StartupWMClass=vantrel3' "$entry" || fail "the menu entry does not name the X11 class"

# The change log's newest entry and the manual pages' headers name the version being packed.
version=$(dpkg-deb --field "$deb" Version)
doc=$scratch/usr/share/doc/vantrel
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$doc/copyright" 2>/dev/null || fail "the copyright file is not in the machine-readable format"
newest=$(gzip -dc "$doc/changelog.gz" 2>/dev/null | head -1 || true)
[[ $newest == "vantrel ($version) "* ]] ||
    fail "the change log's newest entry is not for version $version: $newest"
for program in vantrel3 launch_vn; do
    page=$scratch/usr/share/man/man1/$program.1.gz
    header=$(gzip -dc "$page" 2>/dev/null | grep -m1 '^\.TH ' || true)
    grep -qF "\"Vantrel $version\"" <<<"$header" ||
        fail "the manual page of $program is not for version $version: $header"
done

# Every dependency: alternatives split on "|", version constraints dropped.
depends=$(dpkg-deb --field "$deb" Depends)
recommends=$(dpkg-deb --field "$deb" Recommends)
suggests=$(dpkg-deb --field "$deb" Suggests)
grep -q 'libqt6gui6' <<<"$depends" || fail "no library dependencies from dpkg-shlibdeps: $depends"
grep -q 'soundfont' <<<"$depends" || fail "no soundfont among the dependencies: $depends"
grep -qw 'qt6-wayland' <<<"$depends" || fail "no Qt Wayland platform among the dependencies"
# xscreensaver is one way to start the saver on X11 alone: it is only suggested.
grep -qw 'xscreensaver' <<<"$depends,$recommends" && fail "xscreensaver is more than suggested"
grep -qw 'xscreensaver' <<<"$suggests" || fail "xscreensaver is not suggested: $suggests"
description=$(dpkg-deb --field "$deb" Description)
for word in Wayland 'idle watcher'; do
    grep -qF "$word" <<<"$description" || fail "the description does not name $word"
done
names=$(printf '%s,%s,%s' "$depends" "$recommends" "$suggests" | tr ',|' '\n\n' |
    sed 's/(.*)//; s/:any//' |
    tr -d ' ' | grep -v '^$' | sort -u)
for name in $names; do
    candidate=$(apt-cache policy "$name" | awk '/Candidate:/ {print $2}')
    if [ -z "$candidate" ] || [ "$candidate" = "(none)" ]; then
        fail "no package $name in the archive"
    fi
done

# Debian's policy checker: any error or warning fails, the informational tags are only shown.
if command -v lintian >/dev/null 2>&1; then
    lintian --display-info --fail-on error,warning "$deb" || fail "lintian finds errors or warnings"
else
    echo "lintian is not installed: the package is not checked against Debian's policy" >&2
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "package ok: $(basename "$deb"), $(wc -l <<<"$names") packages it depends on all exist"
