#!/usr/bin/env python3
"""Checks that no header of a higher layer is included from a lower one.

Usage: include-check.py [SOURCE_ROOT]
       include-check.py --planted   (the check run on a tree of planted
                                     includes: each upward one must be found)

The first folder of a path names its layer: under src/ the libraries
platform <- machine <- toolkit <- program, the window beside the platform
and main/ (the two entry files) on top; under tests/ the test folder of the
same name, and tests/support/LAYER/ the shared fixtures of a layer. A file
may include headers of its own layer and of those below it. The nm check
(library-graph.py) sees only symbols that reach the object files; this one
also sees the header-only constants and inline functions.

Inside the machine the rooms (its folders) stand one above the other the
same way: the processor uses the bus; the bus the picture processor, the
sound unit and the board; the picture processor and the sound unit, side by
side, the board; all of them the clock record and the store. The files at
the machine's top (machine_state) gather every room, and no room includes
them. A file of src/machine/ may include the headers of its own room and of
the rooms below it; a folder the table does not know is an error, so a new
room has to be given its place. The machine's tests drive it from the top
and are not held to the rooms.

Under src/program/ a room is a folder (run/, debugger/, saves/, ...) or a
file of the program's own folder with its header (error_recovery,
installation, ...). Two rooms may not include each other, neither at once
nor through other rooms: what both need moves into a room below them.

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
# The machine's rooms and the rooms below each.
MACHINE_ROOMS = {
    "cpu": {"bus", "picture", "sound", "board", "clock", "store"},
    "bus": {"picture", "sound", "board", "clock", "store"},
    "picture": {"board", "clock", "store"},
    "sound": {"board", "clock", "store"},
    "board": {"clock", "store"},
    "clock": {"store"},
    "store": set(),
}
MACHINE_TOP = None  # a file of src/machine/ itself
# Test folders that are not a layer of their own: they run the whole program.
WHOLE_PROGRAM_TESTS = {"demo": "program", "fuzz": "program", "sweep": "program"}
SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".inc")
# Both forms: a header of the project reached through the include path in
# angle brackets is held to the same order.
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.MULTILINE)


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


def machine_room(relative):
    """The room of a path under src/machine/ or machine/: its folder there,
    MACHINE_TOP for a file of the machine's own folder."""
    parts = relative.split("/")
    if parts[0] == "src":
        parts = parts[1:]
    return parts[1] if len(parts) > 2 else MACHINE_TOP


def room_problem(relative, included, including_dir, root):
    """Why an include of a file of src/machine/ goes against the rooms, or
    None when it does not."""
    local = os.path.normpath(os.path.join(including_dir, included))
    target = local if os.path.exists(os.path.join(root, local)) else os.path.join("src", included)
    if not target.startswith("src/machine/"):
        return None
    room = machine_room(relative)
    target_room = machine_room(target)
    for name in (room, target_room):
        if name is not MACHINE_TOP and name not in MACHINE_ROOMS:
            return f"machine room {name} has no place in the order"
    if room is MACHINE_TOP or room == target_room:
        return None
    if target_room is MACHINE_TOP or target_room not in MACHINE_ROOMS[room]:
        return f"machine/{room} may not include machine/{target_room or '(top)'}"
    return None


def program_room(path):
    """The room of a path under src/program/: its folder there, or for a
    file of program/ itself its name without the extension; None for a
    path outside src/program/."""
    parts = path.split("/")
    if len(parts) < 3 or parts[:2] != ["src", "program"]:
        return None
    return parts[2] if len(parts) > 3 else os.path.splitext(parts[2])[0]


def program_target(included, including_dir, root):
    """The path under src/ that an include of a program file reaches."""
    local = os.path.normpath(os.path.join(including_dir, included))
    return local if os.path.exists(os.path.join(root, local)) else os.path.join("src", included)


def rooms_reached(edges, start):
    """Every program room that `start` reaches through its includes."""
    reached = set()
    waiting = [start]
    while waiting:
        room = waiting.pop()
        for (source, target) in edges:
            if source == room and target != source and target not in reached:
                reached.add(target)
                waiting.append(target)
    return reached


def rooms_back_and_forth(edges):
    """Every include between two program rooms where the included room
    leads back to the including one, at once or through other rooms;
    `edges` maps (room, included room) to its (file, include) list."""
    found = []
    for (room, other), includes in sorted(edges.items()):
        if room == other or room not in rooms_reached(edges, other):
            continue
        how = "include each other" if (other, room) in edges else "include each other through others"
        for relative, included in includes:
            found.append(f"{relative} includes {included}: program/{room} and program/{other} {how}")
    return found


def upward_includes(root):
    """Every include against the order, and how many files were read."""
    upward = []
    checked = 0
    program_edges = {}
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
                    elif relative.startswith("src/machine/"):
                        problem = room_problem(relative, included, os.path.dirname(relative), root)
                        if problem:
                            upward.append(f"{relative} includes {included}: {problem}")
                    room = program_room(relative)
                    if room is not None:
                        target_room = program_room(
                            program_target(included, os.path.dirname(relative), root)
                        )
                        if target_room is not None:
                            program_edges.setdefault((room, target_room), []).append(
                                (relative, included)
                            )
    upward.extend(rooms_back_and_forth(program_edges))
    return upward, checked


# A tree of planted files: each row a file, the header it includes, and
# whether the include goes against the order.
PLANTED = [
    ("src/machine/board/planted.cpp", "machine/cpu/cpu_state.h", True),
    ("src/machine/picture/planted.cpp", "machine/bus/address_space.h", True),
    ("src/machine/sound/planted.cpp", "machine/picture/ppu_state.h", True),
    ("src/machine/sound/angled.cpp", "<machine/cpu/cpu_state.h>", True),
    ("src/platform/host/angled.cpp", "<machine/store/memory_store.h>", True),
    ("src/machine/bus/system.cpp", "<cstdint>", False),
    ("src/machine/picture/beside.cpp", "machine/sound/sound_unit.h", True),
    ("src/machine/clock/planted.cpp", "machine/board/board.h", True),
    ("src/machine/store/planted.cpp", "machine/clock/clock_state.h", True),
    ("src/machine/bus/planted.cpp", "machine/machine_state.h", True),
    ("src/machine/rack/planted.cpp", "machine/store/memory_store.h", True),
    ("src/platform/host/planted.cpp", "machine/store/memory_store.h", True),
    ("src/machine/cpu/allowed.cpp", "machine/bus/address_space.h", False),
    ("src/machine/bus/allowed.cpp", "machine/board/board.h", False),
    ("src/machine/sound/allowed.cpp", "machine/clock/clock_state.h", False),
    ("src/machine/board/allowed.cpp", "machine/store/memory_store.h", False),
    ("src/machine/allowed.cpp", "machine/cpu/cpu_state.h", False),
    ("tests/machine/board/allowed_test.cpp", "machine/cpu/cpu_state.h", False),
    # Two program rooms that include each other, as folders and as files of
    # program/ itself; one way, or within a room, is allowed.
    ("src/program/ahead/planted.cpp", "program/behind/planted.h", True),
    ("src/program/behind/planted.h", "program/ahead/ahead.h", True),
    ("src/program/recovery.cpp", "program/set_up.h", True),
    ("src/program/set_up.cpp", "program/recovery.h", True),
    # Three rooms round a ring, each including the next one only.
    ("src/program/first/planted.cpp", "program/second/planted.h", True),
    ("src/program/second/planted.h", "program/third.h", True),
    ("src/program/third.cpp", "program/first/first.h", True),
    ("src/program/above/allowed.cpp", "program/below/allowed.h", False),
    ("src/program/below/allowed.cpp", "program/below/other.h", False),
    ("src/program/top.cpp", "program/top.h", False),
]


def planted_check():
    """Runs the check on the planted tree: 0 when it finds exactly the rows
    that go against the order."""
    import tempfile

    with tempfile.TemporaryDirectory() as root:
        for path, included, _ in PLANTED:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as source:
                spelled = included if included.startswith("<") else f'"{included}"'
                source.write(f"#include {spelled}\n")
        upward, _ = upward_includes(root)
    wrong = 0
    for path, included, against in PLANTED:
        found = any(line.startswith(f"{path} ") for line in upward)
        if found != against:
            wrong += 1
            print(f"{path} including {included}: {'missed' if against else 'refused'}")
    if wrong:
        return 1
    print(f"{len(PLANTED)} planted includes, each judged as it should be")
    return 0


def main():
    if sys.argv[1:] == ["--planted"]:
        return planted_check()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    upward, checked = upward_includes(root)
    for line in upward:
        print(line)
    if upward:
        print(
            f"{len(upward)} includes go to a layer or a machine room above or beside,"
            " or between two program rooms that include each other"
        )
        return 1
    print(f"{checked} files checked, every include goes down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
