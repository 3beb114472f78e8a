#!/usr/bin/env bash
# The benchmark tools' arguments: -h and --help tell the usage and write
# nothing, wrong arguments write nothing either, and a run leaves nothing in
# the temporary folder.
#   arguments.sh BENCH_FOLDER
set -euo pipefail
bench="$(cd "$1" && pwd)"

fail() { echo "FAIL: $*" >&2; exit 1; }

work="$(mktemp -d /tmp/vadu-bench-arguments.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/cwd" "$work/tmp" "$work/run"
chmod 700 "$work/run"
export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
cd "$work/cwd"
empty() { [ -z "$(find "$work/cwd" "$work/tmp" -mindepth 1)" ] || fail "$1 left: $(cd "$work" && find cwd tmp -mindepth 1)"; }

tools=()
for t in "$bench"/*; do
  [ -f "$t" ] && [ -x "$t" ] && tools+=("$t")
done
[ ${#tools[@]} -gt 0 ] || fail "no tool in $bench"
for t in "${tools[@]}"; do
  for h in -h --help; do
    out="$("$t" "$h" 2>&1)" || fail "$(basename "$t") $h: exit code $?: $out"
    [[ "$out" == usage:* ]] || fail "$(basename "$t") $h: no usage: $out"
    empty "$(basename "$t") $h"
  done
done

# Wrong arguments: the usage, exit code 2, no file made.
for args in "" "--wines 10" "c.mdb --wines" "c.mdb --wines ten" "c.mdb --wines -3" "c.mdb --cellars 2" \
  "c.mdb --racks" "c.mdb --cells 43"; do
  set +e
  # shellcheck disable=SC2086
  out="$("$bench/gen_cellar" $args 2>&1)"
  rc=$?
  set -e
  [ "$rc" -eq 2 ] || fail "gen_cellar $args: exit code $rc"
  [[ "$out" == usage:* ]] || fail "gen_cellar $args: no usage: $out"
  empty "gen_cellar $args"
done

# A whole run leaves nothing in the temporary folder.
"$bench/gen_cellar" "$work/c.mdb" --wines 20 --entries 100 --exits 50 >/dev/null

# The server benchmarks' wrong arguments: the usage, exit code 2, before any
# server is started or anything made.
c="$work/c.mdb"
while IFS='|' read -r t args; do
  set +e
  # shellcheck disable=SC2086
  out="$("$bench/$t" $args 2>&1)"
  rc=$?
  set -e
  [ "$rc" -eq 2 ] || fail "$t $args: exit code $rc"
  [[ "$out" == usage:* ]] || fail "$t $args: no usage: $out"
  empty "$t $args"
done <<EOF
serveur_bench|
serveur_bench|--only report
serveur_bench|$c --only
serveur_bench|$c --only everything
serveur_bench|$c --only save,everything
serveur_bench|$c --delay
serveur_bench|$c --delay soon
serveur_bench|$c --delay -1
serveur_bench|$c --runs 0
serveur_bench|$c --runs 11
serveur_bench|$c --bogus
import_bench|
import_bench|$c --lines
import_bench|$c --lines ten
import_bench|$c --lines 0
import_bench|$c --keys
import_bench|$c --keys -1
import_bench|$c --bogus
import_bench|$c --ours --server
import_bench|$c --statements
EOF
"$bench/memoire_bench" "$work/c.mdb" >"$work/memoire.log" 2>&1 || { cat "$work/memoire.log" >&2; fail "memoire_bench"; }
empty "memoire_bench"
echo OK
