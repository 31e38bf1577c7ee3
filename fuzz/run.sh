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
# SOURCE arguments of the form pkg:NAME add that pkg-config package's compile and link flags.
sources=()
pkgs=()
for s in "$@"; do
  case "$s" in
    pkg:*) pkgs+=("${s#pkg:}") ;;
    *) sources+=("$src/$s") ;;
  esac
done
cflags="" libs=""
if [ ${#pkgs[@]} -gt 0 ]; then
  cflags=$(pkg-config --cflags "${pkgs[@]}")
  libs=$(pkg-config --libs "${pkgs[@]}")
fi
fuzzer="$work/${name}_fuzz"
# The compile flags, as a response file the parallel compiles share.
{
  echo "-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined"
  echo "-fno-sanitize-recover=undefined -DGLM_FORCE_XYZW_ONLY -DGLM_ENABLE_EXPERIMENTAL"
  echo "-DROADSCOOP_ASSETS_DIR=\\\"$src/assets\\\" -DROADSCOOP_VERSION=\\\"fuzz\\\" -I $src/src $cflags"
} >"$work/flags.new"
flags_changed=0
cmp -s "$work/flags.new" "$work/flags.rsp" || flags_changed=1
mv "$work/flags.new" "$work/flags.rsp"
# One object per source, rebuilt when the flags changed or the source or any engine header is newer
# than it; compiled in parallel.
mkdir -p "$work/obj"
header_changed=0
if [ ! -x "$fuzzer" ] || [ -n "$(find "$src/src" -name '*.h' -newer "$fuzzer" -print -quit)" ]; then
  header_changed=1
fi
objects=()
jobs=()
for f in "${sources[@]}"; do
  o="$work/obj/$(echo "${f#"$src"/}" | tr '/' '_').o"
  objects+=("$o")
  if [ "$flags_changed" = 1 ] || [ "$header_changed" = 1 ] || [ ! -f "$o" ] || [ "$f" -nt "$o" ]; then
    jobs+=("$f" "$o")
  fi
done
if [ ${#jobs[@]} -gt 0 ] || [ ! -x "$fuzzer" ]; then
  echo "building $fuzzer ($((${#jobs[@]} / 2)) sources to compile)"
  if [ ${#jobs[@]} -gt 0 ]; then
    printf '%s\n' "${jobs[@]}" | xargs -d '\n' -n 2 -P "$(nproc)" \
      sh -c 'exec "$0" @"$1" -c "$2" -o "$3"' "$cxx" "$work/flags.rsp"
  fi
  # shellcheck disable=SC2086
  "$cxx" -fsanitize=fuzzer,address,undefined "${objects[@]}" $libs -o "$fuzzer"
fi
# The font and GL libraries keep process-lifetime caches that read as leaks.
export LSAN_OPTIONS="suppressions=$src/tools/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The first directory collects what the run finds; the seeds are only read.
# A finding must fail the test: libFuzzer's own default exit code (77) would read as "skipped".
exec "$fuzzer" -error_exitcode=1 -timeout_exitcode=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 -max_len=65536 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "$src/fuzz/$name/corpus"
