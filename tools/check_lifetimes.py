#!/usr/bin/env python3
"""The lifetime check: every continuation under app/ is bound to the object it
touches, and nothing keeps a hand-made "still alive" flag.

    tools/check_lifetimes.py [folder ...]     (default: app)
    tools/check_lifetimes.py --self-test

It fails (exit 1), naming file and line, on:

1. A `then`, `listen`, `recover` or `always` step whose first argument is a
   lambda that captures `this` (also `*this`, or a default `=` or `&`, which
   take `this` along). The answer may come after the object is gone: give the
   step its context, `.then(this, [this] ...)` or `.listen(this, ...)`, so
   that it is dropped with the object (app/core/Future.h). `always` has no
   context: put what touches the object in a bound step, or wrap it in
   `bound(this, ...)` (app/core/Bound.h).
2. A hand-made liveness flag: a name that says whether something still lives
   (`alive`, `isAlive`, `liveness`, `stillHere`, `living`, `destroyed`, ...)
   declared as a flag, a shared or weak pointer, a type or a capture; or a
   destructor that tells a shared flag that it died (`*flag = false`,
   `flag->store(...)`). Bind the callback to the
   object instead: `then(this, ...)`, `listen(this, ...)`, `bound(this, ...)`,
   or a QPointer where a pointer is kept.

Comments and string literals are not read. A line that really needs an
exception says so with `// lifetime: <why>` on the line itself.
"""

import pathlib
import re
import sys

STEPS = ("then", "listen", "recover", "always")
STEP_CALL = re.compile(r"\.\s*(" + "|".join(STEPS) + r")\s*\(")
# A name that says whether something still lives, declared as a flag, a
# shared or weak pointer, a type of its own or a capture (a tree's life as
# an enum value is not one).
LIVENESS = r"\w*(?:[aA]live|[lL]iveness|[sS]tillHere|[sS]tillThere|[lL]iving|[dD]estroyed|[dD]ead(?![a-z])|[lL]ifeline)\w*"
LIVENESS_NAMES = (
    re.compile(r"(?:\bbool|\bauto|atomic\s*<\s*bool\s*>|shared_ptr\s*<[^;>]*>|weak_ptr\s*<[^;>]*>|[\[,])"
               r"\s*&?\s*(" + LIVENESS + r")\b"),
    re.compile(r"(?:\bstruct|\bclass|(?:shared_ptr|weak_ptr|make_shared)\s*<)\s*(?:\w+::)*(" + LIVENESS + r")\b"),
)
DESTRUCTOR = re.compile(r"~\s*\w+\s*\(\s*\)\s*(?:override\s*)?(?:noexcept\s*)?\{")
FLAG_WRITE = re.compile(r"(\*\s*\w+\s*=\s*(?:true|false)\b|\w+\s*->\s*store\s*\()")
WAIVER = "lifetime:"
SUFFIXES = (".cpp", ".h")


def strip(text):
    """The text with comments and string and character literals blanked,
    line breaks kept, so that offsets keep their lines. Also answers the
    lines that carry a waiver."""
    out = []
    waived = set()
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            out.append(c)
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            if WAIVER in text[i:end]:
                waived.add(line)
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            chunk = text[i:end]
            line += chunk.count("\n")
            out.append(re.sub(r"[^\n]", " ", chunk))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            chunk = text[i:end]
            line += chunk.count("\n")
            out.append(re.sub(r"[^\n]", " ", chunk))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            end = min(j + 1, n)
            out.append(c + " " * (end - i - 2) + c if end - i >= 2 else " " * (end - i))
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out), waived


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def captures(text, start):
    """The capture list of a lambda opening at `start` ('['), split at its
    top-level commas; none when it is no lambda."""
    depth, i = 0, start
    while i < len(text):
        if text[i] in "[({":
            depth += 1
        elif text[i] in "])}":
            depth -= 1
            if depth == 0:
                break
        i += 1
    inner = text[start + 1:i]
    items, depth, current = [], 0, ""
    for c in inner:
        if c in "[({<":
            depth += 1
        elif c in "])}>":
            depth -= 1
        if c == "," and depth == 0:
            items.append(current.strip())
            current = ""
        else:
            current += c
    if current.strip():
        items.append(current.strip())
    return items


def unbound_steps(code):
    for match in STEP_CALL.finditer(code):
        i = match.end()
        while i < len(code) and code[i].isspace():
            i += 1
        if i >= len(code) or code[i] != "[":
            continue
        taken = [item for item in captures(code, i) if item in ("this", "*this", "=", "&")]
        if taken:
            yield match.start(), match.group(1), taken[0]


def destructor_bodies(code):
    for match in DESTRUCTOR.finditer(code):
        depth, i = 0, match.end() - 1
        while i < len(code):
            if code[i] == "{":
                depth += 1
            elif code[i] == "}":
                depth -= 1
                if depth == 0:
                    break
            i += 1
        yield match.end(), code[match.end():i]


def check(path, text):
    code, waived = strip(text)
    found = []

    def report(offset, message):
        line = line_of(code, offset)
        if line not in waived:
            found.append(f"{path}:{line}: {message}")

    for offset, step, capture in unbound_steps(code):
        if step == "always":
            fix = "`always` has no context: move it into `.then(this, ...)` or wrap it in `bound(this, ...)`"
        else:
            fix = f"give it its context: `.{step}(this, [{capture}] ...)`, so it is dropped once the object is gone"
        report(offset, f"a `{step}` step captures `{capture}` without a context; {fix}.")
    named = {match.start(1): match for pattern in LIVENESS_NAMES for match in pattern.finditer(code)}
    for match in named.values():
        report(match.start(1),
               f"`{match.group(1)}` looks like a hand-made liveness flag; bind the callback to its object instead "
               "(`then(this, ...)`, `listen(this, ...)`, `bound(this, ...)`, or a QPointer).")
    for start, body in destructor_bodies(code):
        for match in FLAG_WRITE.finditer(body):
            report(start + match.start(),
                   f"a destructor tells a flag that its object died (`{match.group(0).strip()}`): a hand-made "
                   "liveness flag; bind the callbacks to the object instead (`then(this, ...)`, `bound(this, ...)`).")
    return sorted(set(found), key=lambda f: (int(f.split(":")[1]), f))


def check_folders(folders):
    found = []
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix in SUFFIXES and path.is_file():
                found += check(path, path.read_text(encoding="utf-8", errors="replace"))
    return found


SAMPLES = {
    "bad then": ("f.then([this](const Done&) { go(); });", 1),
    "bad listen over two lines": ("f.listen(\n    [this, x](const Done*, std::exception_ptr) {});", 1),
    "bad default capture": ("f.recover([&](std::exception_ptr) { return Done{}; });", 1),
    "bad always": ("f.always([this] { busy_ = false; });", 1),
    "bad flag name": ("std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);", 1),
    "bad destructor": ("Sheet::~Sheet() { *open_ = false; }", 1),
    "good with context": ("f.then(this, [this](const Done&) { go(); });\nf.listen(this, [this](auto, auto) {});", 0),
    "good without this": ("f.then([next](const Done&) { return next; });", 0),
    "good bound": ("f.listen(bound(this, [this](auto, auto) {}));", 0),
    "good in a comment": ("// f.then([this] { }) keeps it alive\nint x = 0; /* alive */", 0),
    "good in a string": ('auto s = "f.then([this] { alive })";', 0),
    "good waiver": ("f.then([this](const Done&) { go(); });  // lifetime: the object owns f", 0),
    "bad weak capture": ("x([weak = std::weak_ptr<Alive>(alive_)] { });", 1),
    "good destructor": ("Sheet::~Sheet() { timers_.cancel(id_); part_.reset(); }", 0),
    "good enum value": ("enum class TreeLife { alive };\nTreeLife life = TreeLife::alive;", 0),
}


def self_test():
    failed = 0
    for name, (text, expected) in SAMPLES.items():
        got = check(pathlib.Path(name), text)
        if len(got) != expected:
            failed += 1
            print(f"self-test {name!r}: {len(got)} findings, expected {expected}: {got}")
    print(f"lifetime check self-test: {len(SAMPLES) - failed} passed, {failed} failed")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    folders = argv[1:] or ["app"]
    found = check_folders(folders)
    for line in found:
        print(line)
    if found:
        print(f"lifetime check: {len(found)} finding(s) in {', '.join(folders)}; see tools/check_lifetimes.py for the rules.")
        return 1
    print(f"lifetime check: every continuation in {', '.join(folders)} is bound to its object.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
