#!/usr/bin/env bash
# Stands in for the compiler it is called as (c++, g++, clang++; see build-times.sh): runs the real one, the
# next of that name on PATH, and inside a Ninja build folder appends the step's output and CPU time (user +
# system of the compiler and all it started, in hundredths of a second) to .ninja_cpu. CPU time, unlike the
# wall time in .ninja_log, does not grow while a step waits for a busy machine.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
name=${0##*/}
path=
IFS=: read -r -a dirs <<<"$PATH"
for d in "${dirs[@]}"; do
  [ "$d" = "$here" ] || path=${path:+$path:}$d
done
PATH=$path "$name" "$@"
rc=$?
if [ -f build.ninja ]; then
  out=
  while [ $# -gt 0 ]; do
    if [ "$1" = -o ] && [ $# -gt 1 ]; then out=$2; fi
    shift
  done
  # Fields 16 and 17 of /proc/PID/stat: CPU time of the waited-for children, in clock ticks (1/100 s).
  read -r -a stat </proc/$$/stat
  [ -n "$out" ] && printf '%s\t%d\n' "$out" $((stat[15] + stat[16])) >>.ninja_cpu
fi
exit $rc
