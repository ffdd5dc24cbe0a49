#!/usr/bin/env bash
# Prints what building took, from the .ninja_log of each build folder given:
#   build-times.sh [-n N] DIR...
# per folder the number of steps and their wall time summed, then the total, then the N (20) slowest steps.
# A step's wall time grows while it waits for a busy machine; where the build ran with the compilers of
# scripts/timed/ first on PATH, each compile and link step's CPU time is shown as well, and the slowest
# steps are those of the most CPU time. Each output counts once, as last built.
#
# Measuring a whole command with the compiler cache off, e.g. the test command from a fresh clone:
#   rm -rf build-*; PATH=$PWD/scripts/timed:$PATH CCACHE_DISABLE=1 bash scripts/test.sh
#   bash scripts/build-times.sh build-*
# An older commit that lacks scripts/timed/ is measured with this copy's: put its folder first on PATH.
# scripts/measure-test-command.sh does all of that for a revision, in a fresh clone of its own.
set -euo pipefail
top=20
if [ "${1:-}" = -n ]; then top=$2; shift 2; fi
[ $# -gt 0 ] || { sed -n '2,13p' "$0"; exit 2; }

for dir in "$@"; do
  [ -f "$dir/.ninja_log" ] || { echo "no $dir/.ninja_log" >&2; exit 1; }
  # One line per step: tree, wall ms, cpu ms (-1 unknown), output.
  awk -v tree="${dir%/}" -v abs="$(cd "$dir" && pwd)/" '
    FILENAME == ARGV[1] { split($0, f, "\t"); cpu[f[1]] = f[2] * 10; next }
    !/^#/ {
      split($0, f, "\t")
      if (index(f[4], abs) == 1) f[4] = substr(f[4], length(abs) + 1)
      last[f[4]] = f[1] "\t" f[2] "\t" f[5]
    }
    END {
      # Outputs of one command share its start, end and hash: count the command once, under its first output.
      for (out in last) {
        split(last[out], s, "\t")
        key = last[out]
        if (!(key in step) || out < step[key]) step[key] = out
      }
      for (key in step) {
        split(key, s, "\t")
        out = step[key]
        c = (out in cpu) ? cpu[out] : -1
        printf "%s\t%d\t%d\t%s\n", tree, s[2] - s[1], c, out
      }
    }' <(cat "$dir/.ninja_cpu" 2>/dev/null || true) "$dir/.ninja_log"
done | awk -F'\t' -v top="$top" '
  {
    n[$1]++; wall[$1] += $2; order[$1] = order[$1] ? order[$1] : ++trees; name[order[$1]] = $1
    if ($3 >= 0) { cpu[$1] += $3; timed[$1]++ }
    line[NR] = $0
  }
  END {
    printf "%-24s %7s %11s %11s %12s\n", "tree", "steps", "wall s", "cpu s", "steps timed"
    for (i = 1; i <= trees; i++) {
      t = name[i]
      printf "%-24s %7d %11.1f %11.1f %12d\n", t, n[t], wall[t] / 1000, cpu[t] / 1000, timed[t]
      N += n[t]; W += wall[t]; C += cpu[t]; T += timed[t]
    }
    printf "%-24s %7d %11.1f %11.1f %12d\n", "total", N, W / 1000, C / 1000, T
    print ""
    by = T ? 3 : 2
    # Selection of the slowest lines, top is small.
    for (k = 1; k <= top && k <= NR; k++) {
      best = 0
      for (j in line) { split(line[j], f, "\t"); if (!best || f[by] + 0 > bv) { best = j; bv = f[by] + 0 } }
      split(line[best], f, "\t"); delete line[best]
      if (k == 1) printf "%d slowest steps (by %s time)\n%8s %8s  %s\n", top, by == 3 ? "CPU" : "wall", "wall s", "cpu s", "step"
      printf "%8.1f %8s  %s/%s\n", f[2] / 1000, f[3] >= 0 ? sprintf("%.1f", f[3] / 1000) : "-", f[1], f[4]
    }
  }'
