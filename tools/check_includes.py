#!/usr/bin/env python3
"""The include rules, checked over the build's include graph.

    tools/check_includes.py --build <build folder> [--ninja <ninja>] [rule ...]
    tools/check_includes.py --self-test

Every compiled file's headers come from `ninja -t deps` (what the compiler
really read, with every #if resolved); the edges between the project's own
files from their `#include "..."` lines, kept only where both ends are in
that graph. It fails (exit 1), naming the chain of includes, on:

- lock-rules: a file of lock/rules/ that reaches lock/core/. The rules are
  the floor below the engine: they read no preference and keep no state.
- lock-time: a file of lock/time/ that reaches lock/rules/ or lock/core/.
  The lock's date type lives below both.
- ui-json: a file of app/ui/ that reaches platform/json/, other than
  platform/json/JsonFwd.h, which only names the value type. Screens hand
  maps on through the store's typed operations and never read or write JSON.

Without a rule named, all of them. The build must have been built (ninja
records the headers as it compiles).
"""

import argparse
import collections
import os
import pathlib
import re
import shutil
import subprocess
import sys

RULES = {
    "lock-rules": ("lock/rules/", ("lock/core/",), ()),
    "lock-time": ("lock/time/", ("lock/rules/", "lock/core/"), ()),
    "ui-json": ("app/ui/", ("platform/json/",), ("platform/json/JsonFwd.h",)),
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def parse_deps(text):
    """{object: [dependency, ...]} from the output of `ninja -t deps`."""
    deps = {}
    current = None
    for line in text.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            current = line.split(":", 1)[0]
            deps[current] = []
        elif current is not None:
            deps[current].append(line.strip())
    return deps


def project_files(deps, build, root):
    """The project's own files among the dependencies, relative to the root;
    generated files in the build folder are not the project's."""
    files = set()
    for listed in deps.values():
        for dep in listed:
            path = pathlib.Path(os.path.normpath(build / dep))
            try:
                relative = path.relative_to(root)
            except ValueError:
                continue
            if build in path.parents or path == build:
                continue
            files.add(relative.as_posix())
    return files


def edges(files, read):
    """{file: [included file, ...]}: a file's quoted includes, as the project
    writes them (from the root) or next to the file, kept where the build
    read the included file too."""
    graph = {}
    for name in files:
        targets = []
        for included in INCLUDE.findall(read(name)):
            beside = os.path.normpath(os.path.join(os.path.dirname(name), included))
            for candidate in (included, beside):
                if candidate in files:
                    targets.append(candidate)
                    break
        graph[name] = targets
    return graph


def forbidden(name, targets, allowed):
    return name.startswith(targets) and name not in allowed


def violations(graph, rules):
    """One line per file of a rule's folder that reaches what it must not,
    with the shortest chain of includes."""
    found = []
    for rule in rules:
        source, targets, allowed = RULES[rule]
        for start in sorted(f for f in graph if f.startswith(source)):
            previous = {start: None}
            queue = collections.deque([start])
            while queue:
                here = queue.popleft()
                if here != start and forbidden(here, targets, allowed):
                    chain = [here]
                    while previous[chain[-1]] is not None:
                        chain.append(previous[chain[-1]])
                    found.append("%s: %s" % (rule, " -> ".join(reversed(chain))))
                    break
                for there in graph.get(here, []):
                    if there not in previous:
                        previous[there] = here
                        queue.append(there)
    return found


def self_test():
    sources = {
        "lock/rules/A.h": '#include "lock/time/Date.h"\n',
        "lock/rules/B.cpp": '#include "lock/rules/A.h"\n#include "lock/rules/C.h"\n',
        "lock/rules/C.h": '#include "platform/x/P.h"\n',
        "platform/x/P.h": "",
        "lock/time/Date.h": '#include "platform/x/P.h"\n',
        "lock/core/K.h": "",
        "lock/core/E.cpp": '#include "lock/rules/A.h"\n#include "lock/core/K.h"\n',
        "app/ui/S.cpp": '#include "app/data/M.h"\n#include "platform/json/JsonFwd.h"\n',
        "app/data/M.h": '#include "platform/json/JsonMillis.h"\n',
        "platform/json/JsonMillis.h": '#include "Json.h"\n',
        "platform/json/Json.h": "",
        "platform/json/JsonFwd.h": "",
        "app/ui/T.cpp": '#include "platform/json/JsonFwd.h"\n',
        "lock/rules/D.cpp": '#include "lock/rules/A.h"\n// #include "lock/core/K.h" is not read\n',
    }
    ninja = "".join(
        "%s.o: #deps 1, deps mtime 1 (VALID)\n%s\n\n" % (name, "\n".join("    ../" + d for d in deps))
        for name, deps in {
            "lock/rules/B.cpp": ["lock/rules/B.cpp", "lock/rules/A.h", "lock/rules/C.h", "lock/time/Date.h",
                                 "platform/x/P.h"],
            "lock/core/E.cpp": ["lock/core/E.cpp", "lock/rules/A.h", "lock/core/K.h", "lock/time/Date.h",
                                "platform/x/P.h"],
            "app/ui/S.cpp": ["app/ui/S.cpp", "app/data/M.h", "platform/json/JsonMillis.h",
                             "platform/json/Json.h", "platform/json/JsonFwd.h"],
            "app/ui/T.cpp": ["app/ui/T.cpp", "platform/json/JsonFwd.h"],
            "lock/rules/D.cpp": ["lock/rules/D.cpp", "lock/rules/A.h", "lock/time/Date.h", "platform/x/P.h"],
        }.items())
    root = pathlib.Path("/src")
    files = project_files(parse_deps(ninja), root / "build", root)
    found = violations(edges(files, lambda name: sources[name]), list(RULES))
    want = ["ui-json: app/ui/S.cpp -> app/data/M.h -> platform/json/JsonMillis.h"]
    if found != want:
        print("check_includes self-test: found %s, want %s" % (found, want))
        return 1
    # A rules header that includes the engine fails, however it is reached.
    sources["lock/rules/C.h"] = '#include "lock/core/K.h"\n'
    ninja_files = files | {"lock/core/K.h"}
    found = violations(edges(ninja_files, lambda name: sources[name]), ["lock-rules"])
    want = ["lock-rules: lock/rules/B.cpp -> lock/rules/C.h -> lock/core/K.h",
            "lock-rules: lock/rules/C.h -> lock/core/K.h"]
    if found != want:
        print("check_includes self-test: found %s, want %s" % (found, want))
        return 1
    print("check_includes self-test: passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("rules", nargs="*", help="of: " + ", ".join(RULES))
    parser.add_argument("--build", type=pathlib.Path)
    parser.add_argument("--ninja", default=shutil.which("ninja") or "ninja")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    unknown = [rule for rule in args.rules if rule not in RULES]
    if unknown:
        parser.error("no rule " + ", ".join(unknown))
    if args.build is None:
        parser.error("--build is needed")

    root = pathlib.Path(__file__).resolve().parent.parent
    build = args.build.resolve()
    text = subprocess.run([args.ninja, "-C", str(build), "-t", "deps"], check=True, capture_output=True,
                          text=True).stdout
    deps = parse_deps(text)
    if not deps:
        sys.exit("check_includes: ninja knows no headers in %s; build it first" % build)
    files = project_files(deps, build, root)
    graph = edges(files, lambda name: (root / name).read_text(errors="replace"))
    found = violations(graph, args.rules or list(RULES))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
