#!/usr/bin/env python3
"""The include check: what a folder's files reach through every header they
include, read from the build's own dependency log (`ninja -t deps`), so an
include that goes round through another header counts as well.

    tools/check_includes.py BUILD_FOLDER     (a Ninja build that has built)
    tools/check_includes.py --self-test

It fails (exit 1), naming the source file and the header, when a source file
under a rule's folder depends on a header the rule forbids. The rules:

- `app/ui/` never reaches the JSON library (`platform/json/` and the
  nlohmann headers): screens read values the app core made of it. Only the
  forward declaration (`JsonFwd.h`), which headers naming the value type
  include, may come along.
"""

import pathlib
import re
import subprocess
import sys

# (folder of the source files, forbidden header, allowed header, why)
RULES = (
    ("app/ui/", re.compile(r"(?:^|/)platform/json/[^/]+$|(?:^|/)nlohmann/[^/]+$"),
     re.compile(r"(?:^|/)(?:platform/json/JsonFwd\.h|nlohmann/json_fwd\.hpp)$"),
     "screens never reach the JSON library"),
)


def parse(text):
    """Each object's dependencies, from `ninja -t deps` output: the first one
    is the object's own source file."""
    deps, current = {}, None
    for line in text.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            current = line.split(":", 1)[0]
            deps[current] = []
        elif current is not None:
            deps[current].append(line.strip())
    return deps


def inside(path, root):
    """The path inside the source folder, or None for one outside it."""
    try:
        return pathlib.PurePosixPath(path).relative_to(root).as_posix()
    except ValueError:
        return None


def findings(deps, source):
    """What breaks a rule, with every path absolute."""
    out = []
    for obj, files in sorted(deps.items()):
        own = inside(files[0], source) if files else None
        if own is None:
            continue
        for folder, forbidden, allowed, why in RULES:
            if not own.startswith(folder):
                continue
            for header in files[1:]:
                if forbidden.search(header) and not allowed.search(header):
                    shown = inside(header, source) or header
                    out.append(f"{own}: reaches {shown} ({why})")
    return out


def run(build):
    build = pathlib.Path(build).resolve()
    source = pathlib.Path(__file__).resolve().parent.parent
    text = subprocess.run(["ninja", "-C", str(build), "-t", "deps"], check=True, capture_output=True,
                          text=True).stdout
    # Paths in the log are relative to the build folder, or absolute.
    deps = {obj: [str((build / f).resolve()) for f in files] for obj, files in parse(text).items()}
    if not any(deps.values()):
        print(f"{build}: no dependencies recorded; build it first", file=sys.stderr)
        return 1
    out = findings(deps, source)
    for line in out:
        print(line)
    return 1 if out else 0


def self_test():
    source = pathlib.PurePosixPath("/src")
    log = """app/CMakeFiles/App.dir/ui/a.cpp.o: #deps 3, deps mtime 1 (VALID)
    /src/app/ui/a.cpp
    /src/app/data/focusmodel/Millis.h
    /src/platform/json/JsonMillis.h

app/CMakeFiles/App.dir/ui/b.cpp.o: #deps 3, deps mtime 1 (VALID)
    /src/app/ui/b.cpp
    /src/platform/json/JsonFwd.h
    /usr/include/nlohmann/json_fwd.hpp

app/CMakeFiles/App.dir/data/c.cpp.o: #deps 2, deps mtime 1 (VALID)
    /src/app/data/c.cpp
    /src/platform/json/Json.h

app/CMakeFiles/App.dir/ui/d.cpp.o: #deps 2, deps mtime 1 (VALID)
    /src/app/ui/d.cpp
    /usr/include/nlohmann/json.hpp
"""
    got = findings(parse(log), source)
    want = [
        "app/ui/a.cpp: reaches platform/json/JsonMillis.h (screens never reach the JSON library)",
        "app/ui/d.cpp: reaches /usr/include/nlohmann/json.hpp (screens never reach the JSON library)",
    ]
    if got != want:
        print("self-test failed:\n  got  " + "\n       ".join(got) + "\n  want " + "\n       ".join(want))
        return 1
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    return run(argv[1])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
