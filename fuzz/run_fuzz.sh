#!/usr/bin/env bash
# Runs each libFuzzer program of a fuzz build for a set time: run_fuzz.sh BUILD SECONDS NAME...
# New inputs go to BUILD/fuzz/work/NAME (the seed corpus in the repo stays small); a crash
# leaves its input in BUILD/fuzz/artifacts/. Exits 1 when any target found something.
set -uo pipefail
build=$1 seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
failed=()
for name in "$@"; do
  work=$build/fuzz/work/$name
  mkdir -p "$work" "$build/fuzz/artifacts"
  dirs=("$work" "$here/corpus/$name")
  [ -d "$here/regressions/$name" ] && dirs+=("$here/regressions/$name")
  dict=()
  [ -f "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")
  program=$build/fuzz/${name}_fuzz
  echo "== $name: $seconds s"
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/$name-" "${dict[@]}" "${dirs[@]}" \
      > "$build/fuzz/$name.log" 2>&1; then
    failed+=("$name")
    tail -40 "$build/fuzz/$name.log"
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/fuzz/$name.log" | sed "s/^/  $name /"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that found faults: ${failed[*]} (inputs in $build/fuzz/artifacts)"
  exit 1
fi
echo "all fuzz targets ran $seconds s each without a fault"
