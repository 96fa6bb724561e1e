#!/usr/bin/env python3
"""The size of every class: how many methods it declares and how many lines
of .cpp its member definitions take.

    tools/class_sizes.py [--top N] [folder ...]     (default: app lock host platform)
    tools/class_sizes.py --check [--max-methods 60] [--max-lines 600] [folder ...]
    tools/class_sizes.py --self-test

It reads the sources with universal-ctags (package universal-ctags) and
prints two tables, the largest classes first: by methods and by lines.

- A method is a member function declared in the class's body: constructors,
  the destructor, operators, signals and defaulted members count; a deleted
  one (`= delete`) is no function and does not. Overloads count one each.
- The lines are those of the member functions' definitions in .cpp files,
  from the first line of the definition to its closing brace, wherever in
  the .cpp they stand (also inline in a class that a .cpp defines). Lambdas
  inside a member count with it; a free function is no one's.
- Structs count as classes. A nested class is a class of its own
  (`Outer::Inner`).

--check fails (exit 1) naming each class over either limit.
"""

import argparse
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

FOLDERS = ("app", "lock", "host", "platform")
CLASS_KINDS = {"class", "struct", "union"}
SOURCE_SUFFIXES = {".cpp", ".cc", ".cxx"}


def tags(paths):
    """The ctags entries of the C++ files below the paths, one dict each."""
    ctags = shutil.which("ctags-universal") or shutil.which("ctags")
    if not ctags:
        sys.exit("class_sizes: universal-ctags is not installed (apt-get install universal-ctags)")
    command = [
        ctags, "-R", "--languages=C++", "--kinds-C++=+p", "--fields=+neKSZ", "--fields-C++=+{properties}",
        "--output-format=json", "-f", "-",
    ] + [str(p) for p in paths]
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        entry = json.loads(line)
        if entry.get("_type") == "tag":
            yield entry


def measure(entries):
    """{class name: (methods, cpp lines, where it is declared)}."""
    entries = list(entries)
    bodies = {}  # class name -> (file, first line, last line)
    for e in entries:
        if e.get("kind") in CLASS_KINDS and "end" in e:
            name = e["name"] if not e.get("scope") else e["scope"] + "::" + e["name"]
            bodies.setdefault(name, (e["path"], e["line"], e["end"]))

    methods = {name: 0 for name in bodies}
    lines = {name: 0 for name in bodies}
    for e in entries:
        kind = e.get("kind")
        if kind not in ("function", "prototype") or e.get("scopeKind") not in CLASS_KINDS:
            continue
        owner = e.get("scope")
        if owner not in bodies:
            continue
        path, first, last = bodies[owner]
        properties = (e.get("properties") or "").split(",")
        inside = e["path"] == path and first <= e["line"] <= last
        if inside and "delete" not in properties:
            methods[owner] += 1
        if kind == "function" and pathlib.Path(e["path"]).suffix in SOURCE_SUFFIXES:
            lines[owner] += e.get("end", e["line"]) - e["line"] + 1
    return {name: (methods[name], lines[name], "%s:%d" % bodies[name][:2]) for name in bodies}


def table(title, rows, key, top):
    print(title)
    print("  %7s %7s  %s" % ("methods", "lines", "class (declared at)"))
    for name, (m, n, where) in sorted(rows.items(), key=lambda item: (-key(item[1]), item[0]))[:top]:
        print("  %7d %7d  %s (%s)" % (m, n, name, where))


def self_test():
    header = """
namespace a {
class Big {
 public:
  Big();
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
  ~Big();
  int one() const;
  int two() const { return 2; }
  bool operator==(const Big&) const = default;
  struct Part {
    int x = 0;
    void touch();
  };
};
}  // namespace a
"""
    source = """
#include "big.h"
namespace a {
namespace {
int helper() { return 1; }
}  // namespace
Big::Big() {}
Big::~Big() {}
int Big::one() const {
  auto f = [] { return 1; };
  return f() + helper();
}
void Big::Part::touch() { x = 1; }
}  // namespace a
"""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "big.h").write_text(header)
        (root / "big.cpp").write_text(source)
        rows = measure(tags([root]))
    got = {name: row[:2] for name, row in rows.items()}
    # Big: the two constructors... one made, one deleted; destructor, one,
    # two, operator== (the deleted assignment is none): 5 methods. Its
    # .cpp lines: 1 + 1 + 4.
    want = {"a::Big": (5, 6), "a::Big::Part": (1, 1)}
    if got != want:
        print("class_sizes self-test: got %s, want %s" % (got, want))
        return 1
    print("class_sizes self-test: passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folders", nargs="*", default=list(FOLDERS))
    parser.add_argument("--top", type=int, default=15)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--max-methods", type=int, default=60)
    parser.add_argument("--max-lines", type=int, default=600)
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()

    rows = measure(tags(pathlib.Path(f) for f in args.folders))
    if args.check:
        over = {name: row for name, row in rows.items() if row[0] > args.max_methods or row[1] > args.max_lines}
        for name, (m, n, where) in sorted(over.items()):
            print("%s: %s has %d methods and %d lines of .cpp (at most %d and %d)"
                  % (where, name, m, n, args.max_methods, args.max_lines))
        return 1 if over else 0
    table("By methods:", rows, lambda row: row[0], args.top)
    print()
    table("By lines of .cpp:", rows, lambda row: row[1], args.top)
    return 0


if __name__ == "__main__":
    sys.exit(main())
