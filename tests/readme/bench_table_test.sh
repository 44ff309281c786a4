#!/usr/bin/env bash
# scripts/bench_table.sh on made-up run outputs: which rows a run replaces, which
# it keeps, where the goals, values and loads come from, and what it refuses.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
TABLE=$ROOT/scripts/bench_table.sh
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# row FILE NAME: the table row of ratio NAME, without the name cell.
row() { grep -F "| \`$2\` |" "$1" | sed 's/^| `[^`]*` | //' || true; }
expect_row() {
    local file=$1 name=$2 want=$3 got
    got=$(row "$file" "$name")
    [ "$got" = "$want" ] || fail "$name: row '$got', expected '$want'"
}

cat >"$work/page.md" <<'MD'
# Page

Text before.

<!-- ratios:begin -->
<!-- ratios:end -->

Text after, with a | pipe.
MD
GOALS=("alpha 2" "beta 1.5" "gamma 3")

# A first run: three ratios, one with no goal; the load line after each program
# belongs to the ratios printed before it; gamma has a goal but did not run.
cat >"$work/run1.txt" <<'OUT'
BM_Something   12 ms   12 ms   10
ratio alpha 1.234567
ratio extra 0.0123456
machine load: 2.50 2.10 1.90 on 2 cores
noise ratio beta 9
ratio beta 3.4
machine load: 0.71 0.60 0.55 on 2 cores
load 50 clients: 2900 calls/s
OUT
POMINI_BENCH_DATE=2026-01-02 POMINI_BENCH_COMMIT=aaaaaaa POMINI_BENCH_LOAD="9 9 9" \
    "$TABLE" "$work/run1.txt" "$work/page.md" "${GOALS[@]}"
expect_row "$work/page.md" alpha "2 | 1.23 | 2026-01-02 | aaaaaaa | 2.50 2.10 1.90 |"
expect_row "$work/page.md" beta "1.5 | 3.4 | 2026-01-02 | aaaaaaa | 0.71 0.60 0.55 |"
expect_row "$work/page.md" gamma "3 | - | - | - | - |"
expect_row "$work/page.md" extra "- | 0.0123 | 2026-01-02 | aaaaaaa | 2.50 2.10 1.90 |"
order=$(grep -o '^| `[a-z_0-9]*`' "$work/page.md" | tr -d '|` ' | tr '\n' ' ')
[ "$order" = "alpha beta gamma extra " ] || fail "row order '$order'"
for line in "# Page" "Text before." "Text after, with a | pipe."; do
    grep -qxF "$line" "$work/page.md" || fail "text outside the table lost: $line"
done
[ "$(grep -c '^| ratio | goal' "$work/page.md")" = 1 ] || fail "header not written once"

# A second run of one program: only its ratio changes; a ratio printed twice
# keeps its last value; with no load line after it, the load of now is used; a
# goal that changed is shown for a kept row too; an earlier row whose ratio has no
# goal any more stays.
before=$(cat "$work/page.md")
cat >"$work/run2.txt" <<'OUT'
ratio gamma 2.5
ratio gamma 2.75
OUT
POMINI_BENCH_DATE=2026-02-03 POMINI_BENCH_COMMIT=bbbbbbb POMINI_BENCH_LOAD="1.00 1.10 1.20" \
    "$TABLE" "$work/run2.txt" "$work/page.md" "alpha 1.2" "beta 1.5" "gamma 3"
expect_row "$work/page.md" gamma "3 | 2.75 | 2026-02-03 | bbbbbbb | 1.00 1.10 1.20 |"
expect_row "$work/page.md" alpha "1.2 | 1.23 | 2026-01-02 | aaaaaaa | 2.50 2.10 1.90 |"
expect_row "$work/page.md" beta "1.5 | 3.4 | 2026-01-02 | aaaaaaa | 0.71 0.60 0.55 |"
expect_row "$work/page.md" extra "- | 0.0123 | 2026-01-02 | aaaaaaa | 2.50 2.10 1.90 |"
[ "$(wc -l <"$work/page.md")" = "$(wc -l <<<"$before")" ] || fail "row count changed"

# A run with no ratios at all (every program failed) leaves every row as it was.
: >"$work/empty.txt"
cp "$work/page.md" "$work/kept.md"
"$TABLE" "$work/empty.txt" "$work/page.md" "alpha 1.2" "beta 1.5" "gamma 3"
cmp -s "$work/page.md" "$work/kept.md" || fail "an empty run changed the table"

# Rows written by hand from notes of several runs keep their ranges as written.
cat >"$work/seed.txt" <<'OUT'
ratio alpha 1.66-1.93
machine load: 1.3-1.5
OUT
POMINI_BENCH_DATE=2026-03-04 POMINI_BENCH_COMMIT=ccccccc \
    "$TABLE" "$work/seed.txt" "$work/page.md" "alpha 1.2"
expect_row "$work/page.md" alpha "1.2 | 1.66-1.93 | 2026-03-04 | ccccccc | 1.3-1.5 |"

# Refused: a page without both markers (left untouched), a missing run output,
# too few arguments.
printf '# No table\n<!-- ratios:begin -->\n' >"$work/nomarks.md"
cp "$work/nomarks.md" "$work/nomarks.orig"
for args in "$work/run1.txt $work/nomarks.md" "$work/missing.txt $work/page.md" "$work/run1.txt"; do
    # shellcheck disable=SC2086
    if "$TABLE" $args >"$work/err.txt" 2>&1; then fail "accepted: $args"; fi
done
cmp -s "$work/nomarks.md" "$work/nomarks.orig" || fail "a page without markers was changed"

# The table of this repository is in the form the script writes: running it on a
# copy with an empty run changes nothing.
cp "$ROOT/bench/README.md" "$work/bench.md"
mapfile -t goals < <(sed -n '/^RATIO_GOALS=(/,/^)/p' "$ROOT/run" | grep -o '"[^"]*"' | tr -d '"')
"$TABLE" "$work/empty.txt" "$work/bench.md" "${goals[@]}"
diff -u "$ROOT/bench/README.md" "$work/bench.md" || fail "bench/README.md is not as the script writes it"

[ "$failures" = 0 ] || { echo "$failures failed"; exit 1; }
echo "bench table: all cases passed"
