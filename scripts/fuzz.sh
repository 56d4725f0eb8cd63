#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs each for QAX_FUZZ_SECONDS seconds (default 60), seeded
# with the fixtures, a few Freedoom levels and every kept regression. An
# input that fails is copied to tests/fuzz/regressions/TARGET/ and the run
# fails; commit it with the mend and with the verdict it gives once mended
# (the suite's replay prints the line for regressions/verdicts.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${QAX_FUZZ_SECONDS:-60}
scripts/install-deps.sh clang libclang-rt-14-dev

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQAX_FUZZ=ON -DQAX_VIEWER=OFF -DQAX_BENCH=OFF
cmake --build build-fuzz

work=build-fuzz/run
rm -rf "$work"
mkdir -p "$work"
build-fuzz/qax_fuzz_seeds "$work/seeds"
failed=0
for t in wad level pictures render walk nodes; do
  corpus="$work/corpus-$t" crashes="$work/crashes-$t"
  mkdir -p "$corpus" "$crashes"
  cp "$work/seeds/$t/"* "$corpus/"
  find "tests/fuzz/regressions/$t" -type f ! -name '.*' -exec cp {} "$corpus/" \;
  if [ "$t" = walk ]; then cp walks/*.walk docs/*.path tests/web/*.walk "$corpus/"; fi
  status=0
  "build-fuzz/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=131072 \
      -print_final_stats=1 -artifact_prefix="$PWD/$crashes/" "$corpus" >"$work/$t.log" 2>&1 || status=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || echo 0)
  cov=$(grep -o 'cov: [0-9]*' "$work/$t.log" | tail -1 | grep -o '[0-9]*' || echo 0)
  echo "fuzz $t: $execs executions in ${seconds}s, coverage $cov edges"
  if [ "$status" != 0 ] || [ -n "$(ls -A "$crashes")" ]; then
    failed=1
    echo "fuzz $t FAILED:"
    grep -E 'ERROR|SUMMARY|==[0-9]+==' "$work/$t.log" | head -20
    cp "$crashes/"* "tests/fuzz/regressions/$t/" 2>/dev/null || true
  fi
done
exit $failed
