#!/usr/bin/env python3
"""Checks with nm that the static libraries of a build call one way.

Usage: library-graph.py [--objects] LIBRARY.a ...

For every pair of libraries it lists which one uses symbols the other
defines, prints the graph, and exits with 1 when the graph has a cycle or
when a library uses one named after it: the libraries are given bottom-up,
each allowed to use only those before it. With --objects it prints the
uses between object files instead (for finding which file does it).
"""
import collections
import os
import subprocess
import sys


def symbols(archive):
    """Maps each member of the archive to (defined, undefined) symbol sets."""
    out = subprocess.run(["nm", "-A", "--defined-only", "-g", archive],
                         capture_output=True, text=True, check=True).stdout
    members = collections.defaultdict(lambda: (set(), set()))
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 3 or parts[-2] in ("V", "W", "u"):
            continue  # inline functions and template instances are in many objects
        member = parts[0].rsplit(":", 1)[0]
        members[member][0].add(parts[-1])
    out = subprocess.run(["nm", "-A", "--undefined-only", archive],
                         capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        parts = line.split()
        member = parts[0].rsplit(":", 1)[0]
        members[member][1].add(parts[-1])
    return members


def main():
    by_objects = "--objects" in sys.argv
    archives = [a for a in sys.argv[1:] if a != "--objects"]
    if not archives:
        print(__doc__, file=sys.stderr)
        return 2
    owner = {}  # symbol -> (library, member)
    uses = {}
    for archive in archives:
        library = os.path.basename(archive)[len("lib"):-len(".a")]
        for member, (defined, undefined) in symbols(archive).items():
            for symbol in defined:
                owner[symbol] = (library, os.path.basename(member.split(":")[-1]))
            uses[(library, os.path.basename(member.split(":")[-1]))] = undefined
    graph = collections.defaultdict(set)
    detail = collections.defaultdict(set)
    for (library, member), undefined in uses.items():
        for symbol in undefined:
            if symbol not in owner:
                continue
            target_library, target_member = owner[symbol]
            if by_objects:
                if (library, member) != (target_library, target_member):
                    detail[f"{library}/{member}"].add(f"{target_library}/{target_member}")
            elif target_library != library:
                graph[library].add(target_library)
    if by_objects:
        for source in sorted(detail):
            print(f"{source} -> {', '.join(sorted(detail[source]))}")
        return 0
    libraries = [os.path.basename(a)[len("lib"):-len(".a")] for a in archives]
    upward = False
    for position, library in enumerate(libraries):
        print(f"{library} -> {', '.join(sorted(graph[library])) or '(nothing)'}")
        for used in sorted(graph[library]):
            if used in libraries[position + 1:]:
                print(f"  {library} uses {used}, which lies above it")
                upward = True
    # A depth-first search; a grey node met again closes a cycle.
    state = {}

    def visit(node, path):
        state[node] = "grey"
        for next_node in sorted(graph[node]):
            if state.get(next_node) == "grey":
                cycle = path[path.index(next_node):] + [next_node]
                print("cycle: " + " -> ".join(cycle))
                return True
            if next_node not in state and visit(next_node, path + [next_node]):
                return True
        state[node] = "black"
        return False

    for library in libraries:
        if library not in state and visit(library, [library]):
            return 1
    if upward:
        return 1
    print("no cycle, every use goes down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
