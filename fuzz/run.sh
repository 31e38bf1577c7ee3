#!/usr/bin/env bash
# Builds one fuzz target with clang++ (libFuzzer, ASan, UBSan) and runs it for a bounded time from its
# committed seed corpus.
#   run.sh CLANGXX SOURCE_DIR WORK_DIR SECONDS NAME SOURCE...   (SOURCE paths relative to SOURCE_DIR)
# Exits 77 (reported as skipped) when clang++ or its libFuzzer runtime is missing.
set -euo pipefail
cxx=$1 src=$2 work=$3 seconds=$4 name=$5
shift 5
if [ -z "$cxx" ] || ! command -v "$cxx" >/dev/null 2>&1; then
  echo "clang++ not found: fuzzing skipped"
  exit 77
fi
mkdir -p "$work/corpus"
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$work/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer "$work/probe.cpp" -o "$work/probe" >/dev/null 2>&1; then
  echo "libFuzzer runtime not available for $cxx: fuzzing skipped"
  exit 77
fi
sources=()
for s in "$@"; do sources+=("$src/$s"); done
fuzzer="$work/${name}_fuzz"
stale=0
[ -x "$fuzzer" ] || stale=1
for f in "${sources[@]}"; do
  [ "$f" -nt "$fuzzer" ] && stale=1
  h="${f%.cpp}.h"
  [ -f "$h" ] && [ "$h" -nt "$fuzzer" ] && stale=1
done
if [ "$stale" = 1 ]; then
  echo "building $fuzzer"
  "$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined -DGLM_FORCE_XYZW_ONLY -DGLM_ENABLE_EXPERIMENTAL \
    -DROADSCOOP_ASSETS_DIR=\"$src/assets\" -DROADSCOOP_VERSION=\"fuzz\" \
    -I "$src/src" "${sources[@]}" -o "$fuzzer"
fi
# The first directory collects what the run finds; the seeds are only read.
# A finding must fail the test: libFuzzer's own default exit code (77) would read as "skipped".
exec "$fuzzer" -error_exitcode=1 -timeout_exitcode=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 -max_len=65536 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "$src/fuzz/$name/corpus"
