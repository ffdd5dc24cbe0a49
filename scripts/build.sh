#!/usr/bin/env bash
# Configures and builds into the given folder:
#   build.sh DIR BUILD_TYPE [cmake args...] [--target TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; type=$2; shift 2
cmake_args=(); targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ]; then shift; targets=("$@"); break; fi
  cmake_args+=("$1"); shift
done
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${cmake_args[@]}" >/dev/null
# LUMORA_QUIET_BUILD=1: no line per step, only what the compiler says (warnings, errors).
quiet=()
[ "${LUMORA_QUIET_BUILD:-0}" = 1 ] && quiet=(-- --quiet)
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}" "${quiet[@]}"
else
  cmake --build "$dir" --parallel "$(nproc)" "${quiet[@]}"
fi
