#!/usr/bin/env bash
# The installed program: installs the build into a staging folder, checks its
# files against the freedesktop rules, then starts the installed program
# offscreen as users who own nothing under the installed tree. The first user
# saves a purchase in the sample and opens a file named on the command line;
# the second starts from the templates. The installed tree stays as it was.
#   installation.sh BUILD_FOLDER PLUGIN_FOLDER CHANGELOG
# Exit code 77: skipped (the reason is printed).
set -euo pipefail
build="$(cd "$1" && pwd)"
plugins="$(cd "$2" && pwd)"
changelog="$3"

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIPPED: $*"; exit 77; }

for tool in desktop-file-validate appstreamcli sqlite3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup installs it)"
done

work="$(mktemp -d /tmp/vadu-installation.XXXXXX)"
chmod 755 "$work"
users=()
cleanup() {
  for u in "${users[@]}"; do userdel "$u" >/dev/null 2>&1 || true; done
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The throwaway users may not enter the build folder (a clone in a private
# folder): what they load from it is copied where they can read it.
cp -r "$plugins" "$work/plugins"
chmod -R a+rX "$work/plugins"
plugins="$work/plugins"

stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
share="$stage/usr/share"

# 1. The files, where the freedesktop rules and Debian want them.
for f in bin/vadu share/vadu/English.lang share/vadu/French.lang share/vadu/Spanish.lang \
         share/vadu/help/en/index.html share/vadu/help/fr/index.html share/vadu/help/es/index.html \
         share/vadu/CHATEAU.JPG share/vadu/Syst.Mda share/vadu/system.mdw share/vadu/vadutest.mdb \
         share/vadu/TemplateEN.mdb share/vadu/ModeleFR.mdb share/vadu/PlantillaES.mdb \
         share/vadu/vaduexemple.mdb share/vadu/vaduejemplo.mdb \
         share/applications/vadu.desktop share/metainfo/org.example.vadu.metainfo.xml \
         share/icons/hicolor/scalable/apps/vadu.svg share/man/man1/vadu.1.gz \
         share/doc/vadu/copyright share/doc/vadu/changelog.gz; do
  [ -f "$stage/usr/$f" ] || fail "not installed: usr/$f"
done
for t in 48 128 256; do
  png="$share/icons/hicolor/${t}x${t}/apps/vadu.png"
  file "$png" | grep -q "PNG image data, $t x $t," || fail "$png is not a $t px PNG: $(file -b "$png")"
done
grep -q '<path ' "$share/icons/hicolor/scalable/apps/vadu.svg" || fail "the SVG icon draws nothing"
leftovers="$(cd "$share/vadu" && find . -name '*.txt' -o -name '*.stamp' -o -name '*-journal' -o -name '*.tmp')"
[ -z "$leftovers" ] || fail "build leftovers installed: $leftovers"
desktop-file-validate "$share/applications/vadu.desktop" || fail "desktop-file-validate"
grep -q '^Exec=vadu %f$' "$share/applications/vadu.desktop" || fail "the desktop entry does not pass the file"
metainfo="$share/metainfo/org.example.vadu.metainfo.xml"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate"
# Its releases are the changelog's, newest first: the version without a
# packaging revision, the day of the signature.
attendues="$(paste -d' ' <(sed -n 's/^vadu (\([^)-]*\).*/\1/p' "$changelog") \
  <(sed -n 's/^ -- .*>  //p' "$changelog" | while read -r d; do date -d "${d% *}" +%F; done))"
trouvees="$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' "$metainfo")"
[ -n "$attendues" ] && [ "$trouvees" = "$attendues" ] || fail "the AppStream releases: $trouvees; the changelog's: $attendues"
if command -v groff >/dev/null; then
  warnings="$(zcat "$share/man/man1/vadu.1.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)"
  [ -z "$warnings" ] || fail "manual page: $warnings"
fi

# 2. Every file and folder of the installed tree, with its content, mode and owner.
inventaire() {
  (cd "$stage" && find . -printf '%M %u %g %s %p\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}
avant="$(inventaire)"

# 3. The users: throwaway accounts when root, else this account with the tree read-only.
if [ "$(id -u)" -eq 0 ]; then
  command -v useradd >/dev/null && command -v runuser >/dev/null ||
    skip "running as root without useradd and runuser: no user owning nothing under the tree"
  for n in 1 2; do
    u="vadut$$u$n"
    useradd --no-create-home --home-dir "$work/home$n" --shell /usr/sbin/nologin "$u" ||
      skip "useradd cannot make a throwaway user"
    users+=("$u")
    mkdir "$work/home$n"
    chown "$u:" "$work/home$n"
  done
  as_user() { local n=$1; shift; runuser -u "${users[$((n - 1))]}" -- "$@"; }
else
  echo "Not root: this account runs the program, the installed tree made read-only."
  chmod -R a-w "$stage"
  avant="$(inventaire)"
  mkdir "$work/home1" "$work/home2"
  as_user() { shift; "$@"; }
fi
owned="$(find "$stage" -user "${users[0]:-$(id -un)}" -print -quit)"
[ "$(id -u)" -ne 0 ] || [ -z "$owned" ] || fail "the user owns $owned"

# The installed program (or the one PROGRAMME names), offscreen, driven by the test plugin.
vadu() {
  local n=$1 mode=$2 programme="${PROGRAMME:-$stage/usr/bin/vadu}"; shift 2
  # Runtime and work files in the user's home too: nothing left behind in /tmp.
  as_user "$n" mkdir -p -m 700 "$work/home$n/run" "$work/home$n/tmp"
  as_user "$n" env -i HOME="$work/home$n" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$work/home$n/run" TMPDIR="$work/home$n/tmp" \
    QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=vadupilote VADU_PILOTE="$mode" \
    timeout 150 "$programme" "$@" >"$work/log$n" 2>&1 || {
      cat "$work/log$n" >&2
      fail "user $n: the program ended with an error ($mode)"
    }
  cat "$work/log$n"
}
entrees() { sqlite3 "file:$1?mode=ro" 'SELECT count(*) FROM Entree'; }
modele="$(entrees "$share/vadu/vadutest.mdb")"

# First user: the data folder is made, the sample copy opened, a purchase saved.
vadu 1 entree
data1="$work/home1/.local/share/Vadu8"
grep -q '^pilote: entry saved' "$work/log1" || fail "user 1: the entry was not saved"
for f in Syst.Mda system.mdw vadutest.mdb vaduexemple.mdb vaduejemplo.mdb; do
  [ -f "$data1/$f" ] || fail "user 1: no $f in the data folder"
done
[ "$(stat -c %a "$data1")" = 700 ] || fail "user 1: the data folder is not private"
[ "$(entrees "$data1/vadutest.mdb")" -eq $((modele + 1)) ] || fail "user 1: the purchase is not in the sample copy"
ini1="$work/home1/.config/Vadu8/Vadu8.ini"
grep -qx "FicPath=$data1/vadutest.mdb" "$ini1" || fail "user 1: the last cellar is not the copy: $(cat "$ini1")"

# A cellar named on the command line opens (and is the last one at the end).
cp "$data1/vadutest.mdb" "$work/home1/cave.mdb"
[ "$(id -u)" -ne 0 ] || chown "${users[0]}:" "$work/home1/cave.mdb"
vadu 1 quitte "$work/home1/cave.mdb"
grep -qx "FicPath=$work/home1/cave.mdb" "$ini1" || fail "user 1: the file given was not opened: $(cat "$ini1")"

# Second user: first the program of a clone's build (scripts/run), whose
# program folder keeps its own sample and which shares the settings file;
# then the installed program, on the templates, nothing of the clone's nor of
# the first user's.
clone="$work/home2/vadu/build"
mkdir -p "$clone"
cp "$build/vadu" "$clone/"
cp -r "$share/vadu/." "$clone/"
chmod -R u+w "$clone"
[ "$(id -u)" -ne 0 ] || chown -R "${users[1]}:" "$work/home2/vadu"
PROGRAMME="$clone/vadu" vadu 2 quitte
grep -qx "FicPath=$clone/vadutest.mdb" "$work/home2/.config/Vadu8/Vadu8.ini" ||
  fail "clone: not on its own sample: $(cat "$work/home2/.config/Vadu8/Vadu8.ini")"
vadu 2 quitte
data2="$work/home2/.local/share/Vadu8"
[ "$(entrees "$data2/vadutest.mdb")" -eq "$modele" ] || fail "user 2: the sample is not the template"
grep -qx "FicPath=$data2/vadutest.mdb" "$work/home2/.config/Vadu8/Vadu8.ini" || fail "user 2: not on its own sample"
if grep -rqa "$work/home1" "$work/home2"; then fail "user 2's files name user 1's"; fi

# 4. Nothing written under the installed tree.
apres="$(inventaire)"
if [ "$avant" != "$apres" ]; then
  diff <(echo "$avant") <(echo "$apres") >&2 || true
  fail "the installed tree changed"
fi
echo "OK"
