#!/usr/bin/env python3
"""Checks that no header of a higher layer is included from a lower one.

Usage: include-check.py [SOURCE_ROOT]

The first folder of a path names its layer: under src/ the libraries
platform <- machine <- toolkit <- program, the window beside the platform
and main/ (the two entry files) on top; under tests/ the test folder of the
same name, and tests/support/LAYER/ the shared fixtures of a layer. A file
may include headers of its own layer and of those below it. The nm check
(library-graph.py) sees only symbols that reach the object files; this one
also sees the header-only constants and inline functions.

Prints every include that goes up and exits with 1 when there is one.
"""
import os
import re
import sys

# What each layer may include, itself among them. The window is beside the
# platform: it may use the platform, and only the entry file of the window
# program and the window's own tests include it.
ALLOWED = {
    "platform": {"platform"},
    "window": {"window", "platform"},
    "machine": {"machine", "platform"},
    "toolkit": {"toolkit", "machine", "platform"},
    "program": {"program", "toolkit", "machine", "platform"},
    "main": {"main", "program", "toolkit", "machine", "platform", "window"},
}
# Test folders that are not a layer of their own: they run the whole program.
WHOLE_PROGRAM_TESTS = {"demo": "program", "fuzz": "program", "sweep": "program"}
SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of_source(relative):
    """The layer of a file under src/ or tests/, or None for one outside."""
    parts = relative.split("/")
    if parts[0] == "src" and len(parts) > 2:
        return parts[1] if parts[1] in ALLOWED else None
    if parts[0] == "tests" and len(parts) > 2:
        if parts[1] == "support" and len(parts) > 3:
            return parts[2] if parts[2] in ALLOWED else None
        if parts[1] in ALLOWED:
            return parts[1]
        return WHOLE_PROGRAM_TESTS.get(parts[1])
    return None


def layer_of_include(path, including_dir, root):
    """The layer of an included header, as the compiler would find it."""
    local = os.path.normpath(os.path.join(including_dir, path))
    if os.path.exists(os.path.join(root, local)):
        return layer_of_source(local)
    parts = path.split("/")
    if parts[0] == "support" and len(parts) > 2:
        return parts[1] if parts[1] in ALLOWED else None
    return parts[0] if parts[0] in ALLOWED else None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    upward = []
    checked = 0
    for top in ("src", "tests"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                relative = os.path.relpath(os.path.join(folder, name), root)
                layer = layer_of_source(relative)
                if layer is None:
                    continue
                checked += 1
                with open(os.path.join(root, relative), encoding="utf-8") as source:
                    text = source.read()
                for included in INCLUDE.findall(text):
                    target = layer_of_include(included, os.path.dirname(relative), root)
                    if target is not None and target not in ALLOWED[layer]:
                        upward.append(f"{relative} ({layer}) includes {included} ({target})")
    for line in upward:
        print(line)
    if upward:
        print(f"{len(upward)} includes go to a layer above or beside")
        return 1
    print(f"{checked} files checked, every include goes down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
