#!/usr/bin/env bash
# The releases read from packaging/changelog (packaging/Versions.cmake), and
# the configure step that refuses a project version which is not the newest
# release: changelogs of every shape against a version; the repository's own
# changelog read as dpkg reads it; the project's CMakeLists.txt with its
# version raised alone.
#   versions.sh SOURCE_FOLDER
set -euo pipefail
source="$(cd "$1" && pwd)"

fail() { echo "FAIL: $*" >&2; exit 1; }
work="$(mktemp -d /tmp/vadu-versions.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# The releases of CHANGELOG for the project's VERSION, "versions|dates", or
# the error, on one line.
releases() {
  cat >"$work/lit.cmake" <<EOF
include($source/packaging/Versions.cmake)
vadu_releases(\${CHANGELOG} \${VERSION})
message("\${VADU_VERSIONS}|\${VADU_DATES}")
EOF
  { cmake -DCHANGELOG="$1" -DVERSION="$2" -P "$work/lit.cmake" 2>&1 || true; } | tr -s ' \n' ' ' | sed 's/ $//'
}

# An entry: VERSION, its date as date -R writes it, then its change lines.
entree() {
  local version=$1 date=$2
  shift 2
  printf 'vadu (%s) unstable; urgency=medium\n\n' "$version"
  for c in "$@"; do printf '  * %s\n' "$c"; done
  printf '\n -- The Vadu developers <developers@vadu.example.org>  %s\n\n' "$date"
}
lundi='Mon, 14 Dec 2026 12:00:00 +0000'
dimanche='Sun, 13 Dec 2026 08:00:00 +0000'
samedi='Sat, 12 Dec 2026 08:00:00 +0000'

# name|project version|expected: "versions|dates", or a part of the error.
# Each case's changelog is written by changelog() under its number; a case
# for which it writes nothing has none.
cas=(
  "two releases, the older one packaged with a revision|8.4.0|8.4.0;8.3.120|2026-12-14;2026-12-13"
  "a day below ten, with or without its zero|1.0.1|1.0.1;1.0.0|2026-12-07;2026-12-07"
  "the version raised without its entry|8.4.1|The newest release in $work/3 is 8.4.0, the project's version (CMakeLists.txt, project) is 8.4.1: they must be the same"
  "an entry added, the version not raised|8.4.0|The newest release in $work/4 is 8.4.1"
  "the newest entry with a packaging revision|8.4.0|The newest release in $work/5 is 8.4.0-1"
  "the older release on top|8.3.120|release 8.3.120 is listed above 8.4.0, which is not older"
  "one version twice|8.4.0|release 8.4.0 is listed above 8.4.0, which is not older"
  "a release dated before the one below it|8.4.0|release 8.4.0 (2026-12-12) is dated before 8.3.120 (2026-12-13)"
  "an entry without its signature line|8.4.0|$work/9:4: a new entry before the signature line of the one above"
  "the last entry without its signature line|8.4.0|$work/10: the last entry has no signature line"
  "an entry without a change|8.4.0|$work/11:4: the entry says no change"
  "a date not as date -R writes it|8.4.0|$work/12:5: not a signature line"
  "another package's entry|8.4.0|$work/13:1: not an entry's header"
  "a change outside an entry|8.4.0|$work/14:1: a change outside an entry"
  "no entry|8.4.0|$work/15 has no entry"
  "no changelog|8.4.0|$work/16 is missing"
)
changelog() {
  case $1 in
    1) entree 8.4.0 "$lundi" "Shared cellars." "Crashes."; entree 8.3.120-1 "$dimanche" "First." ;;
    2) entree 1.0.1 'Mon, 7 Dec 2026 10:00:00 +0100' "Fix."; entree 1.0.0 'Mon, 07 Dec 2026 09:00:00 +0100' "First." ;;
    3) entree 8.4.0 "$lundi" "Shared."; entree 8.3.120-1 "$dimanche" "First." ;;
    4) entree 8.4.1 "$lundi" "Fix."; entree 8.4.0 "$lundi" "Shared." ;;
    5) entree 8.4.0-1 "$lundi" "Shared."; entree 8.3.120-1 "$dimanche" "First." ;;
    6) entree 8.3.120 "$dimanche" "First."; entree 8.4.0 "$lundi" "Shared." ;;
    7) entree 8.4.0 "$lundi" "Again."; entree 8.4.0 "$lundi" "Shared." ;;
    8) entree 8.4.0 "$samedi" "Shared."; entree 8.3.120 "$dimanche" "First." ;;
    9) printf 'vadu (8.4.0) unstable; urgency=medium\n\n  * Shared.\n'; entree 8.3.120 "$dimanche" "First." ;;
    10) entree 8.4.0 "$lundi" "Shared."; printf 'vadu (8.3.120) unstable; urgency=medium\n\n  * First.\n' ;;
    11) entree 8.4.0 "$lundi" ;;
    12) entree 8.4.0 '2026-12-14' "Shared." ;;
    13) entree 8.4.0 "$lundi" "Shared." | sed 's/^vadu /vadux /' ;;
    14) printf '  * Shared.\n\n'; entree 8.4.0 "$lundi" "Shared." ;;
    15) printf '\n' ;;
    16) return 1 ;;
  esac
}

echo "== Changelogs read against a project version"
for i in "${!cas[@]}"; do
  n=$((i + 1))
  IFS='|' read -r nom version attendu <<<"${cas[$i]}"
  changelog $n >"$work/$n" || rm "$work/$n"
  obtenu="$(releases "$work/$n" "$version")"
  case "$attendu" in
    *'|'*) [ "$obtenu" = "$attendu" ] || fail "$nom: read \"$obtenu\", expected \"$attendu\"" ;;
    *) grep -qF -- "$attendu" <<<"$obtenu" || fail "$nom: \"$obtenu\" does not say \"$attendu\"" ;;
  esac
  echo "ok: $nom"
done

echo "== The repository's changelog, as dpkg reads it"
projet="$(sed -n 's/^project(vadu VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")"
[ -n "$projet" ] || fail "no project version in CMakeLists.txt"
lu="$(releases "$source/packaging/changelog" "$projet")"
if command -v dpkg-parsechangelog >/dev/null; then
  dpkg="$(dpkg-parsechangelog -l "$source/packaging/changelog" --all --format rfc822)"
  versions="$(sed -n 's/^Version: \([^-]*\).*/\1/p' <<<"$dpkg" | paste -sd';')"
  dates="$(sed -n 's/^Date: //p' <<<"$dpkg" | while read -r d; do date -d "${d% *}" +%F; done | paste -sd';')"
  [ "$lu" = "$versions|$dates" ] || fail "the build reads \"$lu\", dpkg \"$versions|$dates\""
  [ "$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Version)" = "$projet" ] ||
    fail "the newest release is not $projet for dpkg"
else
  echo "dpkg-parsechangelog is not installed: not compared"
fi
echo "ok: $lu"

echo "== The project's configure step with the version raised alone"
mkdir -p "$work/projet/packaging"
cp "$source/packaging/changelog" "$source/packaging/Versions.cmake" "$work/projet/packaging/"
IFS=. read -r majeur mineur revision <<<"$projet"
plus="$majeur.$mineur.$((revision + 1))"
sed "s/^project(vadu VERSION $projet /project(vadu VERSION $plus /" "$source/CMakeLists.txt" >"$work/projet/CMakeLists.txt"
if cmake -S "$work/projet" -B "$work/projet/build" >"$work/configure.log" 2>&1; then
  fail "configured with version $plus"
fi
tr -s ' \n' ' ' <"$work/configure.log" | grep -qF "is $projet, the project's version (CMakeLists.txt, project) is $plus" ||
  { cat "$work/configure.log" >&2; fail "the configure step did not say why"; }
echo "ok: $plus refused"

echo "== The cellar's design against the releases"
# What vadu_designs says of CHANGELOG for a source making DESIGN, with the
# releases made listed in MADE when given: "" when it takes them.
designs() {
  printf 'inline constexpr int kVersionDesign = %s;\n' "$2" >"$work/Schema.h"
  printf 'include(%s/packaging/Versions.cmake)\nvadu_designs(${CHANGELOG} %s/Schema.h %s)\n' "$source" "$work" \
    "${3:-}" >"$work/designs.cmake"
  { cmake -DCHANGELOG="$1" -P "$work/designs.cmake" 2>&1 || true; } | tr -s ' \n' ' ' | sed 's/ $//'
}
{ entree 8.6.0 "$lundi" "Fix."; entree 8.5.0 "$dimanche" "Marks (design 13)." "More (design 14)."
  entree 8.4.0 "$samedi" "Numbers (design 11)."; } >"$work/d1"
{ entree 8.6.0 "$lundi" "Logs (design 12)."; entree 8.5.0 "$dimanche" "Marks (design 13)."; } >"$work/d2"
entree 8.6.0 "$lundi" "The design of cellars, unchanged." >"$work/d3"
# Releases made: 8.6.1 and 8.6.0 with design 13, 8.5.0 with 12, which no entry names.
{ entree 8.6.1 "$lundi" "Fix."; entree 8.6.0 "$dimanche" "Logs (design 13)."
  entree 8.5.0 "$samedi" "Marks."; } >"$work/d4"
printf '# made\n8.6.1 13\n8.6.0 13\n8.5.0 12\n' >"$work/faites"
sed 's/Fix\./Fix (design 14)./' "$work/d4" >"$work/d5"
sed 's/Logs (design 13)/Logs (design 14)/' "$work/d4" >"$work/d6"
{ entree 8.7.0 "$lundi" "Folds (design 14)."; cat "$work/d4"; } >"$work/d7"
sed '/^vadu (8.5.0)/,$d' "$work/d4" >"$work/d8"
printf '8.6.1\n' >"$work/faites-mal"
{ entree 8.6.1 "$lundi" "Fix."; entree 8.6.0 "$dimanche" "Logs (design 13)." "Reports (design 14)."
  entree 8.5.0 "$samedi" "Marks."; } >"$work/d9"
# A release not made yet that named the design of the one below, then a new one, in either order.
{ entree 8.7.0 "$lundi" "Folds (design 13)." "Reports (design 14)."; cat "$work/d4"; } >"$work/d10"
{ entree 8.7.0 "$lundi" "Reports (design 14), folds (design 13)."; cat "$work/d4"; } >"$work/d11"
design_cas=(
  "a release after the design's names none|d1|14||"
  "an entry's lower design is not its own|d1|13||the newest release that names one, 8.5.0, names design 14"
  "a release not made names the design below it, then a new one|d10|14|faites|"
  "a release not made names a new design, then the one below it|d11|14|faites|"
  "a design named in a release not made, which has a newer one|d10|15|faites|The newest, 8.7.0, is not made yet: say \"(design 15)\" in one of the changes"
  "the releases made as the changelog gives them|d4|13|faites|"
  "a design named in the entry of the newest release made|d5|14|faites|Release 8.6.1 was made with design 13"
  "a release made given another design from below|d6|14|faites|Release 8.6.1 was made with design 13"
  "a second design named in a release made|d9|14|faites|was made with design 13"
  "a design step in a release newer than every one made|d7|14|faites|"
  "a release made gone from the changelog|d8|13|faites|Release 8.5.0 was made"
  "a release made without its design|d4|13|faites-mal|not a made release"
  "the design raised without a release saying so|d1|15||the newest release that names one, 8.5.0, names design 14: a design step is a release"
  "the design raised after the newest release made|d4|14|faites|the newest release that names one, 8.6.0, was made with design 13: a design step is a release. Raise the project's version"
  "the design lowered|d1|13||names design 14: a design is never lowered"
  "an older release above a newer one's design|d2|12||release 8.5.0 names design 13, above the design 12 of a newer release"
  "no release names a design|d3|11||no release names the cellar's design"
)
for c in "${design_cas[@]}"; do
  IFS='|' read -r nom fichier design faites attendu <<<"$c"
  obtenu="$(designs "$work/$fichier" "$design" "${faites:+$work/$faites}")"
  if [ -z "$attendu" ]; then
    [ -z "$obtenu" ] || fail "$nom: \"$obtenu\""
  else
    grep -qF -- "$attendu" <<<"$obtenu" || fail "$nom: \"$obtenu\" does not say \"$attendu\""
  fi
  echo "ok: $nom"
done
# The project's own: its design raised alone is refused at the configure step.
design="$(sed -n 's/^inline constexpr int kVersionDesign = \([0-9]*\);/\1/p' "$source/src/db/Schema.h")"
[ -n "$design" ] || fail "no design in src/db/Schema.h"
[ -z "$(designs "$source/packaging/changelog" "$design" "$source/packaging/releases-made")" ] ||
  fail "the repository's changelog does not name design $design, or gives a release made another design"
# A design step named in the newest entry when it is not made yet, as the README says.
if ! grep -q "^$projet " "$source/packaging/releases-made"; then
  sed "0,/^  \* /s/^  \* \(.*\)\$/  * \1 (design $((design + 1)))/" "$source/packaging/changelog" >"$work/pas-faite"
  [ "$(grep -c "(design $((design + 1)))" "$work/pas-faite")" = 1 ] || fail "no design added to the newest entry"
  obtenu="$(designs "$work/pas-faite" "$((design + 1))" "$source/packaging/releases-made")"
  [ -z "$obtenu" ] || fail "design $((design + 1)) named in $projet, not made yet: \"$obtenu\""
  echo "ok: design $((design + 1)) named in $projet, not made yet"
fi
mkdir -p "$work/projet/src/db"
cp "$source/CMakeLists.txt" "$work/projet/"
cp "$source/packaging/releases-made" "$work/projet/packaging/"
sed "s/^inline constexpr int kVersionDesign = $design;/inline constexpr int kVersionDesign = $((design + 1));/" \
  "$source/src/db/Schema.h" >"$work/projet/src/db/Schema.h"
rm -rf "$work/projet/build"
if cmake -S "$work/projet" -B "$work/projet/build" >"$work/configure.log" 2>&1; then
  fail "configured with design $((design + 1))"
fi
tr -s ' \n' ' ' <"$work/configure.log" | grep -qF "The source makes the cellar's design $((design + 1))" ||
  { cat "$work/configure.log" >&2; fail "the configure step did not say why"; }
echo "ok: design $((design + 1)) refused"
echo "OK"
