#!/usr/bin/env bash
# The Debian package, made by CPack from the build already done (no new
# build): its control fields, its version and changelog, its contents, and
# lintian when installed.
#   paquet.sh BUILD_FOLDER PROJECT_VERSION CHANGELOG
# Exit code 77: skipped (the reason is printed).
set -euo pipefail
build="$(cd "$1" && pwd)"
version="$2"
changelog="$3"

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIPPED: $*"; exit 77; }
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog fakeroot; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup installs it)"
done

work="$(mktemp -d /tmp/vadu-paquet.XXXXXX)"
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
shopt -s nullglob
debs=("$work"/vadu_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one vadu_*.deb, found: ${debs[*]:-none}"
deb="${debs[0]}"
echo "Package: $(basename "$deb")"

# Control: the libraries as dpkg-shlibdeps found them, the fonts by name.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for d in libqt6widgets6 libqt6printsupport6 libqt6network6 libsqlite3-0 libxlsxwriter libc6 libstdc++6 \
         libpq5 fonts-liberation2 fonts-dejavu-core; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d"
done
# The client library of server cellars only: the server is no computer's need.
! grep -Eq '(^|[ ,])postgresql' <<<"$depends" || fail "Depends names the server"
[ "$(dpkg-deb -f "$deb" Package)" = vadu ] || fail "package name"
# The project's version, without a packaging revision: each release raises it.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
[ "$(basename "$deb")" = "vadu_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ] || fail "file name"

# Contents: what the install rules put, stripped, nothing of the build.
contents="$(dpkg-deb -c "$deb" | awk '{print $NF}')"
for f in ./usr/bin/vadu ./usr/share/vadu/Syst.Mda ./usr/share/vadu/vadutest.mdb ./usr/share/vadu/English.lang \
         ./usr/share/applications/vadu.desktop ./usr/share/icons/hicolor/256x256/apps/vadu.png \
         ./usr/share/metainfo/org.example.vadu.metainfo.xml ./usr/share/man/man1/vadu.1.gz \
         ./usr/share/doc/vadu/copyright ./usr/share/doc/vadu/changelog.gz; do
  grep -qx "$f" <<<"$contents" || fail "not in the package: $f"
done
if grep -i 'changelog' <<<"$contents" | grep -vx ./usr/share/doc/vadu/changelog.gz; then fail "another changelog"; fi
if grep -E '\.(a|txt|stamp)$|CMakeFiles' <<<"$contents"; then fail "build files in the package"; fi
dpkg-deb -x "$deb" "$work/x"
file "$work/x/usr/bin/vadu" | grep -q ', stripped' || fail "the program is not stripped"
# The repository's changelog, this release first.
zcat "$work/x/usr/share/doc/vadu/changelog.gz" >"$work/changelog"
cmp -s "$work/changelog" "$changelog" || fail "changelog.gz is not $changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] || fail "the changelog's newest entry is not $version"

if command -v lintian >/dev/null; then
  # Errors fail the test, and any tag about the changelog (a wrong day of the
  # week, an entry that is not new...); other warnings are shown.
  lintian --fail-on error --allow-root --tag-display-limit 0 "$deb" >"$work/lintian.log" || statut=$?
  cat "$work/lintian.log"
  [ "${statut:-0}" -eq 0 ] || fail "lintian reports errors"
  if grep -i changelog "$work/lintian.log"; then fail "lintian on the changelog"; fi
else
  echo "lintian is not installed: not run"
fi
echo "OK"
