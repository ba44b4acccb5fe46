#!/usr/bin/env python3
"""Checks that the files of a linked program depend on each other one way.

A file depends on another when its object file uses a symbol (nm: U) that
the other defines (nm: any defined global that is not weak; weak ones are
the inline functions and templates every user compiles for itself). Every
cycle of such dependencies is named, file by file with a symbol for each
step, and fails the check; so does a unit without objects.

A file's includes must show the same graph: a file under an --includes
folder that takes a symbol from another file includes, itself, a header
that declares it (a header of the tree naming it as a function or an
extern). A symbol no header declares is named too, unless no file of the
tree defines it (the build's generated sources have no headers).

A rule "--never FOLDER:OTHER" names every file under FOLDER that takes a
symbol from a file under OTHER, and fails the check: a part that must stay
below another.

    check_dependencies.py --root DIR [--hub FILE]... [--includes FOLDER]...
                          [--never FOLDER:OTHER]... UNIT...

A UNIT is the objects linked together: object files and folders of them
(searched for *.o and *.obj), joined by ";" or given as one argument each
after a "--unit". With --programs TREE, every program a CMake build tree
(Makefile generator) links is a unit: the objects and the objects of the
static libraries its link command names (TARGET.dir/link.txt). A hub (a
file named from the root) is the one place allowed to meet everything: its
dependencies both ways are left out.
"""
import argparse
import functools
import os
import re
import subprocess
import sys

OBJECT_SUFFIXES = (".o", ".obj")
UNDEFINED = "U"
WEAK = set("wWvV")


def objects_under(path):
    if os.path.isfile(path):
        return [path]
    if not os.path.isdir(path):
        sys.exit(f"no such file or folder: {path}")
    found = []
    for folder, _, names in os.walk(path):
        found += [os.path.join(folder, n) for n in names if n.endswith(OBJECT_SUFFIXES)]
    return sorted(found)


def tracked_files(root):
    """The tree's files named from the root: git's list in a checkout, else
    (an exported or unpacked tree) every file outside hidden folders and
    build trees (folders holding a CMakeCache.txt)."""
    try:
        listing = subprocess.run(["git", "-C", root, "ls-files"], capture_output=True,
                                 text=True, check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        listing = []
    if listing:
        return listing
    found = []
    for folder, subfolders, names in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if not d.startswith(".") and
                               not os.path.exists(os.path.join(folder, d, "CMakeCache.txt")))
        found += [os.path.relpath(os.path.join(folder, n), root) for n in sorted(names)]
    return found


def source_name(obj, root, tracked):
    """The source an object was compiled from, named from the root.

    Build trees keep an object as TARGET.dir/SOURCE.o, where SOURCE is the
    path from the target's folder or the absolute path without its "/"."""
    rel = obj.split(".dir/", 1)[-1]
    for suffix in OBJECT_SUFFIXES:
        if rel.endswith(suffix):
            rel = rel[: -len(suffix)]
    absolute = "/" + rel
    if os.path.isabs(absolute) and absolute.startswith(root + "/") and os.path.exists(absolute):
        return os.path.relpath(absolute, root)
    matches = [t for t in tracked if t == rel or t.endswith("/" + rel)]
    return matches[0] if len(matches) == 1 else rel


@functools.lru_cache(maxsize=None)
def symbols(obj):
    """(defined, used) global symbols of one object file (units share objects)."""
    out = subprocess.run(["nm", "-P", obj], capture_output=True, text=True, check=True).stdout
    defined, used = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2 or not fields[1].isupper() and fields[1] not in WEAK:
            continue
        name, kind = fields[0], fields[1]
        if kind == UNDEFINED:
            used.add(name)
        elif kind not in WEAK:
            defined.add(name)
    return defined, used


def dependency_graph(objects, root, tracked, hubs):
    """file -> {file it depends on: a symbol it takes from it}."""
    defined_by, uses = {}, {}
    for obj in objects:
        name = source_name(obj, root, tracked)
        if name in hubs:
            continue
        defined, used = symbols(obj)
        for symbol in defined:
            defined_by.setdefault(symbol, set()).add(name)
        uses.setdefault(name, set()).update(used)
    graph = {name: {} for name in uses}
    for name, used in uses.items():
        for symbol in sorted(used):
            for other in defined_by.get(symbol, ()):
                if other != name:
                    graph[name].setdefault(other, symbol)
    return graph


def demangled(names):
    """mangled name -> its bare name (no scope, no parameters)."""
    names = sorted(names)
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                         check=True).stdout.splitlines()
    bare = {}
    for name, plain in zip(names, out):
        plain = plain.split("(", 1)[0]
        bare[name] = plain.rsplit("::", 1)[-1]
    return bare


def without_comments(text):
    return re.sub(r"//[^\n]*|/\*.*?\*/", "", text, flags=re.S)


@functools.lru_cache(maxsize=None)
def file_text(path):
    with open(path, errors="replace") as f:
        return without_comments(f.read())


def declaring_headers(name, root, headers):
    """The headers of the tree that declare name: a function or an extern."""
    word = re.escape(name)
    function = re.compile(rf"\b{word}\s*\(")
    variable = re.compile(rf"^\s*extern\b[^;(]*\b{word}\s*(\[[^\]]*\]\s*)*;", re.M)
    found = set()
    for header in headers:
        text = file_text(os.path.join(root, header))
        if name in text and (function.search(text) or variable.search(text)):
            found.add(header)
    return found


def included_headers(source, root):
    """The headers a source file includes itself, named from the root."""
    found = set()
    folder = os.path.dirname(source)
    for header in re.findall(r'^\s*#\s*include\s*"([^"]+)"', file_text(os.path.join(root, source)),
                             re.M):
        beside = os.path.normpath(os.path.join(folder, header))
        found.add(beside if os.path.exists(os.path.join(root, beside)) else header)
    return found


def missing_includes(objects, root, tracked, folders):
    """Lines naming each file under folders that takes a symbol from another
    file without including a header that declares it."""
    headers = [t for t in tracked if t.endswith(".h")]
    defined_by, uses = {}, {}
    for obj in objects:
        name = source_name(obj, root, tracked)
        defined, used = symbols(obj)
        for symbol in defined:
            defined_by.setdefault(symbol, set()).add(name)
        uses[name] = used
    checked = [n for n in uses if any(n.startswith(f.rstrip("/") + "/") for f in folders)
               and os.path.exists(os.path.join(root, n))]
    taken = {n: {s for s in uses[n] if defined_by.get(s, set()) - {n}} for n in checked}
    bare = demangled(set().union(*taken.values()) if taken else set())
    problems = []
    for name in sorted(checked):
        includes = included_headers(name, root)
        for symbol in sorted(taken[name], key=lambda s: bare[s]):
            owners = " ".join(sorted(o for o in defined_by[symbol] - {name} if o in tracked))
            if not owners:
                continue  # made by the build (a font as an array): no header of its own
            declaring = declaring_headers(bare[symbol], root, headers)
            if not declaring:
                problems.append(f"{name}: {bare[symbol]} (from {owners}) is declared in no header")
            elif not declaring & includes:
                problems.append(f"{name}: uses {bare[symbol]} (from {owners}) without including "
                                + " or ".join(sorted(declaring)))
    return problems


def under(name, folder):
    return name.startswith(folder.rstrip("/") + "/")


def broken_rules(graph, rules):
    """Lines naming each step from a file under a rule's folder into its other."""
    problems = []
    for rule in rules:
        folder, other = rule.split(":", 1)
        for name in sorted(n for n in graph if under(n, folder)):
            for taken in sorted(t for t in graph[name] if under(t, other)):
                problems.append(f"{name} takes {graph[name][taken]} from {taken} "
                                f"({folder} never takes from {other})")
    return problems


def strongly_connected(graph):
    """Tarjan's components, iteratively; those of two or more files."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for succ in successors:
                if succ not in index:
                    index[succ] = low[succ] = len(index)
                    stack.append(succ)
                    on_stack.add(succ)
                    work.append((succ, iter(sorted(graph[succ]))))
                    advanced = True
                    break
                if succ in on_stack:
                    low[node] = min(low[node], index[succ])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def one_cycle(graph, component):
    """A shortest cycle through the component's first file, as a path."""
    members, first = set(component), component[0]
    previous, frontier = {first: None}, [first]
    while frontier:
        following = []
        for node in frontier:
            for succ in sorted(graph[node]):
                if succ == first:
                    path = [node]
                    while previous[path[-1]] is not None:
                        path.append(previous[path[-1]])
                    return list(reversed(path)) + [first]
                if succ in members and succ not in previous:
                    previous[succ] = node
                    following.append(succ)
        frontier = following
    return component


def describe(graph, cycle):
    steps = [cycle[0]]
    for a, b in zip(cycle, cycle[1:]):
        steps.append(f"-> {b} ({graph[a][b]})")
    return " ".join(steps)


def link_commands(tree):
    """target folder -> the words of its link command, for every target (the
    quotes CMake puts around some object paths taken off)."""
    top = os.path.join(tree, "CMakeFiles")
    commands = {}
    for entry in sorted(os.listdir(top)):
        link = os.path.join(top, entry, "link.txt")
        if entry.endswith(".dir") and os.path.isfile(link):
            with open(link) as f:
                commands[entry] = [w.strip("\"") for w in f.read().split()]
    return commands


def program_units(tree):
    """The objects of each program the tree links, its libraries' included."""
    commands = link_commands(tree)
    archive_objects = {}
    for words in commands.values():
        archives = [w for w in words if w.endswith(".a")]
        if words and os.path.basename(words[0]) == "ar" and archives:
            archive_objects[os.path.basename(archives[0])] = objects_in(words)
    units = []
    for words in commands.values():
        if words and os.path.basename(words[0]) not in ("ar", "ranlib"):
            unit = objects_in(words)
            for w in words:
                unit += archive_objects.get(os.path.basename(w), [])
            units.append([os.path.join(tree, o) for o in unit])
    return units


def objects_in(words):
    return [w for w in words if w.endswith(OBJECT_SUFFIXES)]


def units_of(args):
    units = [list(u) for u in args.unit]
    if args.programs:
        found = program_units(args.programs)
        if not found:
            units.append([os.path.join(args.programs, "CMakeFiles")])  # fails: nothing linked
        units += found
    return units


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--hub", action="append", default=[])
    parser.add_argument("--unit", action="append", nargs="+", default=[])
    parser.add_argument("--programs")
    parser.add_argument("--includes", action="append", default=[])
    parser.add_argument("--never", action="append", default=[])
    parser.add_argument("paths", nargs="*")
    args = parser.parse_args()
    if args.paths:
        args.unit.append(args.paths)
    root = os.path.realpath(args.root)
    tracked = tracked_files(root)
    failed, checked, reported = False, 0, set()
    for unit in units_of(args):
        paths = [p for item in unit for p in item.split(";") if p]
        objects = sorted({o for p in paths for o in objects_under(p)})
        if not objects:
            print(f"no object files in {' '.join(paths)}")
            failed = True
            continue
        graph = dependency_graph(objects, root, tracked, set(args.hub))
        for component in strongly_connected(graph):
            failed = True
            if tuple(component) in reported:
                continue  # the same files in another program
            reported.add(tuple(component))
            print("dependency cycle: " + describe(graph, one_cycle(graph, component)))
            if len(component) > 2:
                print("  among: " + " ".join(component))
        for line in broken_rules(graph, args.never):
            if line not in reported:
                reported.add(line)
                print("rule broken: " + line)
            failed = True
        for line in missing_includes(objects, root, tracked, args.includes) if args.includes else []:
            if line not in reported:
                reported.add(line)
                print("include missing: " + line)
            failed = True
        checked += 1
    if failed:
        return 1
    shown = " (and includes show them)" if args.includes else ""
    print(f"dependencies: one way in each of {checked} linked units{shown}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
