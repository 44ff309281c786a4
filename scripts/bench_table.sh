#!/usr/bin/env bash
# Rewrites the table of benchmark ratios in a Markdown file from one run's output.
#
#   scripts/bench_table.sh RUN_OUTPUT MARKDOWN_FILE ["NAME GOAL"...]
#
# RUN_OUTPUT holds the lines the benchmarks printed: "ratio <name> <value>", and
# "machine load: <text> on <n> cores" after each benchmark program (./run bench
# writes them). The table sits between the lines <!-- ratios:begin --> and
# <!-- ratios:end --> of MARKDOWN_FILE; everything outside them is kept.
#
# Each ratio of this run gets a new row: its value (three significant figures;
# a value that is not a plain number, such as a range, is kept as written), the
# date (date -u +%F), the commit (git rev-parse --short HEAD) and the machine
# load of the first "machine load:" line after it (else /proc/loadavg now).
# A ratio not in this run keeps its earlier row. Rows follow the order of the
# goals given, then ratios without a goal in the order they were first seen.
# POMINI_BENCH_DATE, POMINI_BENCH_COMMIT and POMINI_BENCH_LOAD replace the date,
# the commit and the load of /proc/loadavg.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 RUN_OUTPUT MARKDOWN_FILE [\"NAME GOAL\"...]" >&2; exit 2; }
out=$1 md=$2
shift 2
[ -r "$out" ] || { echo "bench_table: cannot read $out" >&2; exit 1; }
[ -r "$md" ] || { echo "bench_table: cannot read $md" >&2; exit 1; }
grep -qx '<!-- ratios:begin -->' "$md" && grep -qx '<!-- ratios:end -->' "$md" ||
    { echo "bench_table: $md has no <!-- ratios:begin --> / <!-- ratios:end --> lines" >&2; exit 1; }

date=${POMINI_BENCH_DATE:-$(date -u +%F)}
commit=${POMINI_BENCH_COMMIT:-$(git -C "$(dirname "$md")" rev-parse --short HEAD 2>/dev/null || echo -)}
load=${POMINI_BENCH_LOAD:-$(cut -d' ' -f1-3 /proc/loadavg)}

goals=$(printf '%s\n' "$@")
tmp=$(mktemp "$md.XXXXXX")
trap 'rm -f -- "$tmp"' EXIT

awk -v date="$date" -v commit="$commit" -v nowload="$load" -v goals="$goals" '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function remember(name) { if (!(name in known)) { known[name] = 1; order[++n] = name } }
function cell(v) { return v == "" ? "-" : v }
# The run output (first file): ratios of this run and the load after each.
FILENAME == ARGV[1] {
    if ($1 == "ratio" && NF >= 3) {
        v = $3
        if (v ~ /^[0-9]+(\.[0-9]*)?([eE][-+]?[0-9]+)?$/) v = sprintf("%.3g", v + 0)
        value[$2] = v; ran[$2] = 1; waiting[++w] = $2; remember($2)
    } else if (index($0, "machine load:") == 1) {
        l = trim(substr($0, 14)); sub(/ on [0-9]+ cores?$/, "", l)
        for (i = 1; i <= w; i++) runload[waiting[i]] = l
        w = 0
    }
    next
}
# The Markdown file (second file): earlier rows, and the text around the table.
FNR == 1 {
    for (i = 1; i <= w; i++) runload[waiting[i]] = nowload
    ng = split(goals, g, "\n")
    for (i = 1; i <= ng; i++) {
        if (g[i] == "") continue
        split(g[i], parts, " ")
        goal[parts[1]] = parts[2]; goalorder[++goalcount] = parts[1]
    }
}
$0 == "<!-- ratios:begin -->" { inside = 1; print; next }
$0 == "<!-- ratios:end -->" {
    print "| ratio | goal (at most) | value | date | commit | machine load |"
    print "|---|---|---|---|---|---|"
    for (i = 1; i <= goalcount; i++) { emit(goalorder[i]); done[goalorder[i]] = 1 }
    for (i = 1; i <= n; i++) if (!(order[i] in done)) { emit(order[i]); done[order[i]] = 1 }
    for (i = 1; i <= nold; i++) if (!(oldorder[i] in done)) { emit(oldorder[i]); done[oldorder[i]] = 1 }
    inside = 0; print; next
}
inside {
    if ($0 !~ /^\|/) next
    split($0, c, "|")
    name = trim(c[2]); gsub(/`/, "", name)
    if (name == "" || name == "ratio" || name ~ /^-+$/) next
    old[name] = 1; oldorder[++nold] = name
    oldvalue[name] = trim(c[4]); olddate[name] = trim(c[5])
    oldcommit[name] = trim(c[6]); oldload[name] = trim(c[7])
    next
}
{ print }
function emit(name,   gl) {
    gl = (name in goal) ? goal[name] : "-"
    if (name in ran)
        printf "| `%s` | %s | %s | %s | %s | %s |\n", name, gl, value[name], date, commit, runload[name]
    else if (name in old)
        printf "| `%s` | %s | %s | %s | %s | %s |\n", name, gl, cell(oldvalue[name]),
            cell(olddate[name]), cell(oldcommit[name]), cell(oldload[name])
    else
        printf "| `%s` | %s | - | - | - | - |\n", name, gl
}
' "$out" "$md" >"$tmp"
cat "$tmp" >"$md"
