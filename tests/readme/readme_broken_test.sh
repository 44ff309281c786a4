#!/usr/bin/env bash
# The README check on a copy of the README with one option misspelled: it has to
# fail, name that command with the tool's own complaint, and still run the others.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# --date becomes --dat in the explanation's command (no other command needs what
# it does, so it is the only one that may fail).
sed 's/\(pomini-tool explain .*\)--date /\1--dat /' "$ROOT/README.md" >"$work/README.md"
broken=$(grep -m1 -o 'build/src/tools/pomini-tool explain .*--dat .*' "$work/README.md") ||
    { echo "the README has no pomini-tool explain command with --date to misspell"; exit 1; }

set +e
"$ROOT/tests/readme/readme_commands.sh" "$work/README.md" >"$work/out.txt" 2>&1
code=$?
set -e
cat "$work/out.txt"
echo "----"
fails=0
check() { grep -qF -- "$1" "$work/out.txt" || { echo "missing from the check's output: $1"; fails=1; }; }
[ "$code" = 1 ] || { echo "the check exited $code on a broken README, not 1"; fails=1; }
check "readme: FAILED (exit 2): $broken"
check "unknown option '--dat'"
check "readme: failed: $broken"
[ "$(grep -c '^readme: FAILED' "$work/out.txt")" = 1 ] ||
    { echo "more than the broken command failed"; fails=1; }
# The commands before and after it still ran.
check "readme:   ok"
[ "$(grep -c '^readme:   ok' "$work/out.txt")" -ge 5 ] || { echo "too few commands ran"; fails=1; }
[ "$fails" = 0 ] && echo "the broken command was caught and named"
exit "$fails"
