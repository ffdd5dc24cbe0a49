#!/usr/bin/env bash
# Measures a revision's test command from a fresh clone, with the compiler cache off:
#   measure-test-command.sh REVISION DIR
# clones this repository at REVISION into DIR (which must not exist yet), runs its scripts/test.sh with this
# copy's timed compilers (scripts/timed/) first on PATH, its output in DIR.log, then prints its exit code,
# its wall time, the CPU time of the whole command (builds, tests, fuzzing; the test servers' own excluded),
# and build-times.sh's tables of its build folders. A machine of N cores needs at least CPU/N. Before and
# after the test command became two builds:
#   bash scripts/measure-test-command.sh 0d8506f /tmp/before
#   bash scripts/measure-test-command.sh main /tmp/after
# Measure on a quiet machine: wall times grow with the load, CPU times much less.
set -euo pipefail
[ $# = 2 ] || { sed -n '2,11p' "$0"; exit 2; }
rev=$1 dir=$2
here=$(cd "$(dirname "$0")/.." && pwd)
[ ! -e "$dir" ] || { echo "$dir exists already" >&2; exit 2; }
git clone -q "$here" "$dir"
git -C "$dir" checkout -q "$rev"
echo "$rev: $(git -C "$dir" log -1 --format='%h %cd' --date=iso)"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
start=$(date +%s)
rc=0
(cd "$dir" && PATH=$here/scripts/timed:$PATH CCACHE_DISABLE=1 bash scripts/test.sh) >"$dir.log" 2>&1 || rc=$?
wall=$(($(date +%s) - start))
echo "exit code $rc (output: $dir.log); load after: $(cut -d' ' -f1-3 /proc/loadavg)"
# The CPU time of every process the command waited for, user and system: the second line of `times`
# ("1m2.5s 0m3.0s"), redirected rather than piped, as a pipe would run it in a subshell without children.
times >"$dir.times"
awk -v w="$wall" 'NR == 2 {
  split($1, a, /[ms]/); split($2, b, /[ms]/); u = a[1] * 60 + a[2]; s = b[1] * 60 + b[2]
  printf "wall %d s (%.1f min); CPU %.0f s (user %.0f, system %.0f), %.1f min on 2 cores at best\n",
    w, w / 60, u + s, u, s, (u + s) / 120 }' "$dir.times"
echo
bash "$here/scripts/build-times.sh" "$dir"/build-*
