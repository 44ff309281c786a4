#!/usr/bin/env bash
# Which lines of a README the README check takes as commands (its --list).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

cat >"$work/README.md" <<'MD'
# Title

Text with `./run inline` code is no command.

```
./run demo    # a comment after a command stays on it
# a comment line

  ./run build   \
      --and "a continued line"
```

```ini
[servers]
BasePort=8000
```

```sh
sed -i 's/#x/y/' file
```

```bash
echo bash
```
```text
not a command
```

```console
not one either
```

```
echo last, in a block left open
MD
cat >"$work/expected" <<'OUT'
./run demo    # a comment after a command stays on it
./run build    --and "a continued line"
sed -i 's/#x/y/' file
echo bash
echo last, in a block left open
OUT
"$ROOT/tests/readme/readme_commands.sh" --list "$work/README.md" >"$work/got"
diff -u "$work/expected" "$work/got"

# A README without a command block is an error, not a pass.
printf '# Nothing\n\nJust text.\n' >"$work/empty.md"
if "$ROOT/tests/readme/readme_commands.sh" "$work/empty.md" >"$work/out" 2>&1; then
    echo "a README without commands passed"; exit 1
fi
grep -q "no commands found" "$work/out" || { cat "$work/out"; exit 1; }
echo "command lines: as expected"
