#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) and runs them.
#
#   fuzz.sh TARGET SECONDS [libFuzzer flags...]   one target, e.g. sql-universal, builder-mssql, language
#   fuzz.sh --list                                the targets: sql-NAME and builder-NAME for every registered
#                                                 dialect, then one per other fuzz/fuzz_NAME.cpp
#   fuzz.sh --all SECONDS                         every target (as many at once as there are cores); a
#                                                 finding fails with its input printed (CI)
#
# --all starts each target from a fixed sample of its seeds alone (at most LUMORA_FUZZ_SEEDS, 100; 0 takes
# them all) with a fixed random seed (LUMORA_FUZZ_SEED, 1), so that a run is the same on every machine, a
# slower one only stopping earlier on the same path. libFuzzer runs every seed before it looks at the
# time, so the sample bounds that pass (a builder target's 1,900 seeds took minutes under the sanitizers).
#
# The targets are built in build-test/ where the test command made it (with every test), else in build-fuzz/.
#
# What a target finds, and the corpus it grows, stay outside the repository, in
# ${LUMORA_FUZZ_DIR:-~/.cache/lumora-fuzz}/TARGET/{findings,corpus}. Seeds are made afresh on each run:
# for SQL and builder targets from the test corpora and SQL files fuzz/seeds/sql.list names (the builder
# takes the select statements), for the others from
# fuzz/seeds/TARGET/ and the files fuzz/seeds/TARGET.list names. Dictionaries: a dialect's is written
# from its keyword table by lumora_fuzz_tool, the others are fuzz/dict/TARGET.dict.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${LUMORA_FUZZ_BUILD:-}
if [ -z "$build" ]; then
  build=$root/build-fuzz
  grep -qs '^LUMORA_FUZZ:BOOL=ON' "$root/build-test/CMakeCache.txt" && build=$root/build-test
fi
work=${LUMORA_FUZZ_DIR:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/lumora-fuzz}
# Under the sanitizers the seeds peak at about 520 MB and the widest statements of 4 KB the builder takes at
# about 810 MB: an input that takes more is a finding (one whose "*" expanded without a bound took gigabytes).
limits=(-max_len=4096 -timeout=5 -rss_limit_mb=1024)

build_targets() {
  # A folder configured already (the test command's build-test, made with -DLUMORA_FUZZ=ON) is only
  # brought up to date.
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build" --parallel "$(nproc)" --target lumora_fuzz >&2
    return
  fi
  # -O1 keeps the sanitizers' reports readable and compiles faster than -O2.
  bash scripts/build.sh "$build" RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DLUMORA_FUZZ=ON \
    -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    --target lumora_fuzz >&2
}

list_targets() {
  "$build/fuzz/lumora_fuzz_tool" dialects | sed 's/^/sql-/'
  "$build/fuzz/lumora_fuzz_tool" dialects | sed 's/^/builder-/'
  for bin in "$build"/fuzz/fuzz_*; do
    [ -x "$bin" ] && [ -f "$bin" ] || continue
    name=${bin##*/fuzz_}
    [ "$name" = sql ] || [ "$name" = builder ] || echo "$name"
  done
}

# Files named by the globs of a list file (one glob a line, relative to the repository).
listed_files() {
  [ -f "$1" ] || return 0
  while read -r pattern; do
    [ -n "$pattern" ] || continue
    for f in $root/$pattern; do [ -f "$f" ] && echo "$f"; done
  done <"$1"
}

# Prepares TARGET's folder and prints the command that runs it, one word a line.
prepare() {
  local target=$1 dir=$work/$1 bin dict=""
  mkdir -p "$dir/corpus" "$dir/findings"
  rm -rf "$dir/seeds"
  mkdir -p "$dir/seeds"
  if [[ $target == sql-* || $target == builder-* ]]; then
    local kind=${target%%-*}
    bin=$build/fuzz/fuzz_$kind
    mapfile -t files < <(listed_files "$root/fuzz/seeds/sql.list")
    if [ "$kind" = sql ]; then
      "$build/fuzz/lumora_fuzz_tool" sql-seeds "$dir/seeds" "${files[@]}" 2>/dev/null
    else
      "$build/fuzz/lumora_fuzz_tool" statement-seeds "$dir/seeds" "${files[@]}" 2>/dev/null
    fi
    "$build/fuzz/lumora_fuzz_tool" dictionary "${target#*-}" >"$dir/dictionary"
    dict=$dir/dictionary
  else
    bin=$build/fuzz/fuzz_$target
    [ -x "$bin" ] || { echo "unknown target $target; targets: $(list_targets | tr '\n' ' ')" >&2; return 2; }
    [ -d "$root/fuzz/seeds/$target" ] && cp "$root/fuzz/seeds/$target"/* "$dir/seeds/"
    while read -r f; do cp "$f" "$dir/seeds/"; done < <(listed_files "$root/fuzz/seeds/$target.list")
    [ -f "$root/fuzz/dict/$target.dict" ] && dict=$root/fuzz/dict/$target.dict
  fi
  # Seeds are named by their content's hash: the first names in order are an even sample.
  if [ "${seed_limit:-0}" -gt 0 ]; then
    (cd "$dir/seeds" && ls | sort | tail -n +"$((seed_limit + 1))" | xargs -r rm -f)
  fi
  echo "$bin"
  [ -n "$dict" ] && echo "-dict=$dict"
  return 0
}

# Runs TARGET for SECONDS in its folder, growing CORPUS (a folder); extra arguments go to libFuzzer.
run_target() {
  local target=$1 seconds=$2 corpus=$3
  shift 3
  local dir=$work/$target cmd
  mapfile -t cmd < <(prepare "$target")
  [ ${#cmd[@]} -gt 0 ] || return 2
  cd "$dir"
  local dialect=""
  [[ $target == sql-* || $target == builder-* ]] && dialect=${target#*-}
  LUMORA_FUZZ_DIALECT=$dialect "${cmd[@]}" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$dir/findings/" "$@" "$corpus" seeds
}

# Prints what a failed run left: the end of its log and every finding written since Marker.
show_findings() {
  local target=$1 log=$2 marker=$3
  echo "==== $target: FAILED"
  grep -v -E '^#[0-9]+|^INFO:' "$log" | tail -n 60
  find "$work/$target/findings" -type f -newer "$marker" | while read -r f; do
    echo "---- input $f ($(stat -c %s "$f") bytes), as text:"
    head -c 2048 "$f" | cat -v
    echo
    echo "---- as base64:"
    head -c 4096 "$f" | base64 -w 0
    echo
  done
}

case "${1:-}" in
--list)
  build_targets
  list_targets
  ;;
--all)
  seconds=${2:?seconds}
  build_targets
  mkdir -p "$work"
  marker=$(mktemp "$work/.start.XXXXXX")
  logs=$(mktemp -d)
  trap 'rm -rf "$logs" "$marker"' EXIT
  mapfile -t targets < <(list_targets)
  export -f prepare run_target listed_files list_targets
  export root build work
  export seed_limit=${LUMORA_FUZZ_SEEDS:-100}
  export limits_text="${limits[*]}"
  # Each target in its own shell; its log and exit code land in the logs folder.
  printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c '
    limits=($limits_text)
    mkdir -p "$3/$1.corpus"
    if run_target "$1" "$2" "$3/$1.corpus" -seed="${LUMORA_FUZZ_SEED:-1}" >"$3/$1.log" 2>&1; then
      echo 0 >"$3/$1.rc"
    else
      echo $? >"$3/$1.rc"
    fi
  ' _ {} "$seconds" "$logs"
  failed=0
  for t in "${targets[@]}"; do
    rc=$(cat "$logs/$t.rc" 2>/dev/null || echo 1)
    stats=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$logs/$t.log" | tail -n 1 | sed 's/^#//; s/[[:space:]]\+/ /g' || true)
    if [ "$rc" = 0 ]; then
      echo "fuzz $t: ok ($stats)"
    else
      show_findings "$t" "$logs/$t.log" "$marker"
      failed=$((failed + 1))
    fi
  done
  echo "fuzz: ${#targets[@]} targets run for ${seconds}s each, $failed with findings"
  [ "$failed" = 0 ]
  ;;
"" | -h | --help)
  sed -n '2,23p' "$0"
  exit 2
  ;;
*)
  target=$1
  seconds=${2:?seconds}
  shift 2
  build_targets
  run_target "$target" "$seconds" corpus "$@"
  ;;
esac
