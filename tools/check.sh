#!/usr/bin/env bash
# Before a commit (usable as .git/hooks/pre-commit): the layer check, the format of
# the changed C++ files, then a build and the fast tier: every unit test but those that
# start real peers (label "peers"), a few seconds. tools/test.sh runs every tier.
set -euo pipefail
cd "$(git rev-parse --show-toplevel)"
changed=$(git diff --cached --name-only --diff-filter=ACM -- '*.cpp' '*.h'; git diff --name-only --diff-filter=ACM -- '*.cpp' '*.h')
status=0
python3 tools/check_layers.py || status=1
for file in $(echo "$changed" | sort -u); do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "needs clang-format: $file"
    status=1
  fi
done
cmake -S . -B build -DMERIDOX_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)" --target meridox meridox_tests
ctest --test-dir build -L unit -LE peers -j"$(nproc)" --output-on-failure
exit $status
