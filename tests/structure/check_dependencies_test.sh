#!/usr/bin/env bash
# The dependency check on a small fixture: three files whose objects form a
# cycle (a -> b -> c -> a) fail it, naming each file; the same files with one
# of them as the hub, or with the cycle cut, pass.
set -euo pipefail
checker=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/src" "$dir/objects.dir"
cd "$dir"
git init -q src
printf 'int b(void);\nint a(void) { return b(); }\n' > src/a.c
printf 'int c(void);\nint b(void) { return c(); }\n' > src/b.c
printf 'int a(void);\nint c(void) { return a(); }\n' > src/c.c
printf 'int c_alone(void) { return 1; }\n' > src/c_cut.c
git -C src add .
for f in a b c c_cut; do cc -c "src/$f.c" -o "objects.dir/$f.c.o"; done

fail() { echo "FAIL: $*"; exit 1; }
cycle_unit="objects.dir/a.c.o;objects.dir/b.c.o;objects.dir/c.c.o"
if out=$(python3 "$checker" --root src --unit "$cycle_unit"); then fail "a cycle passed"; fi
echo "$out"
for f in a.c b.c c.c; do
    grep -q "$f" <<<"$out" || fail "the report does not name $f"
done
python3 "$checker" --root src --hub b.c --unit "$cycle_unit" >/dev/null || fail "the hub's cycle failed"
python3 "$checker" --root src --unit "objects.dir/a.c.o;objects.dir/b.c.o;objects.dir/c_cut.c.o" \
    >/dev/null || fail "files without a cycle failed"
if python3 "$checker" --root src --unit empty.dir 2>/dev/null; then fail "a missing folder passed"; fi
echo "dependency check: cycles named, the hub and one-way files pass"
