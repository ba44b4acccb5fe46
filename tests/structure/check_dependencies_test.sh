#!/usr/bin/env bash
# The dependency check on a small fixture: three files whose objects form a
# cycle (a -> b -> c -> a) fail it, naming each file; the same files with one
# of them as the hub, or with the cycle cut, pass. Under --includes a file
# that calls into another without including the header that declares the
# call fails, naming both; so does a call declared in no header. A rule that
# a folder never takes from another fails on a step across, naming it. A
# build tree's programs are read from link commands that quote their objects.
# Files are named from the root in an exported tree as in a git checkout.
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
mkdir -p src/unit
printf '// The counter.\nint count_up(void);\nextern int counted;\n' > src/unit/counter.h
printf '#include "counter.h"\nint counted;\nint count_up(void) { return ++counted; }\n' \
    > src/unit/counter.c
printf '#include "unit/counter.h"\nint shown(void) { return count_up() + counted; }\n' \
    > src/unit/shown.c
printf 'int count_up(void);\nint hidden(void) { return count_up(); }\n' > src/unit/hidden.c
printf 'int helper(void) { return 2; }\n' > src/unit/helper.c
printf 'int helper(void);\nint loose(void) { return helper(); }\n' > src/unit/loose.c
mkdir -p src/low src/high
printf 'int base(void) { return 1; }\n' > src/low/base.c
printf 'int base(void);\nint top(void) { return base(); }\n' > src/high/top.c
git -C src add .
for f in a b c c_cut unit/counter unit/shown unit/hidden unit/helper unit/loose low/base high/top; do
    mkdir -p "objects.dir/$(dirname "$f")"
    cc -Isrc -c "src/$f.c" -o "objects.dir/$f.c.o"
done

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

# Includes against nm: a header named from the root or beside the file.
units="objects.dir/unit/counter.c.o;objects.dir/unit/shown.c.o"
python3 "$checker" --root src --includes unit --unit "$units" >/dev/null ||
    fail "calls through their included header failed"
units="$units;objects.dir/unit/hidden.c.o;objects.dir/unit/helper.c.o;objects.dir/unit/loose.c.o"
if out=$(python3 "$checker" --root src --includes unit --unit "$units"); then
    fail "calls without their headers passed"
fi
echo "$out"
grep -q "unit/hidden.c: uses count_up (from unit/counter.c) without including unit/counter.h" \
    <<<"$out" || fail "the report does not name the missing include"
grep -q "unit/loose.c: helper (from unit/helper.c) is declared in no header" <<<"$out" ||
    fail "the report does not name the undeclared call"
[ "$(grep -c "include missing" <<<"$out")" = 2 ] || fail "a call with its header was named"
python3 "$checker" --root src --unit "$units" >/dev/null || fail "without --includes includes count"

# A build tree's programs, read from link commands that quote object paths.
mkdir -p tree/CMakeFiles/prog.dir
cp objects.dir/a.c.o objects.dir/b.c.o objects.dir/c.c.o objects.dir/c_cut.c.o tree/CMakeFiles/prog.dir/
printf 'ld CMakeFiles/prog.dir/c_cut.c.o "CMakeFiles/prog.dir/a.c.o" "CMakeFiles/prog.dir/b.c.o" "CMakeFiles/prog.dir/c.c.o" -o prog\n' \
    > tree/CMakeFiles/prog.dir/link.txt
if out=$(python3 "$checker" --root src --programs tree); then fail "a program's cycle passed"; fi
grep -q "a.c" <<<"$out" || fail "the report does not name a quoted object's file"

# A rule against steps from one folder into another.
units="objects.dir/low/base.c.o;objects.dir/high/top.c.o"
python3 "$checker" --root src --never low:high --unit "$units" >/dev/null ||
    fail "a rule kept failed"
if out=$(python3 "$checker" --root src --never high:low --unit "$units"); then
    fail "a step against a rule passed"
fi
echo "$out"
grep -q "high/top.c takes base from low/base.c (high never takes from low)" <<<"$out" ||
    fail "the report does not name the step against the rule"
# Objects named from their target's folder (TARGET.dir/base.c.o) are named
# from the root all the same, in a git checkout and in an exported tree.
cp -r src exported && rm -rf exported/.git
mkdir -p own.dir
cc -c src/low/base.c -o own.dir/base.c.o && cc -c src/high/top.c -o own.dir/top.c.o
for root in src exported; do
    if out=$(python3 "$checker" --root $root --never high:low --unit "own.dir/base.c.o;own.dir/top.c.o"); then
        fail "$root: a step against a rule passed"
    fi
    grep -q "high/top.c takes base from low/base.c" <<<"$out" || fail "$root: files not named from the root"
done
echo "dependency check: cycles named, the hub and one-way files pass; missing includes and steps against a rule named"
