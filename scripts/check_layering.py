#!/usr/bin/env python3
"""Checks the include structure of the library.

1. Every header under include/ includes only public headers (include/), platform headers or
   system headers, never a header of src/.
2. The folder graph has no cycle. Nodes are the folders of src/ and of include/varnock/ (a public
   header's folder counts as the source folder it mirrors); an edge A -> B is a file of A
   including a header of B. A cycle is printed with one include that makes each of its edges.

Usage: check_layering.py <source-root>   (exit status 1 on any finding)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def files(base):
    for dirpath, _, names in os.walk(base):
        for name in sorted(names):
            if name.endswith(('.hpp', '.cpp', '.h')):
                yield os.path.join(dirpath, name)


def main(root):
    src = os.path.join(root, 'src')
    public = os.path.join(root, 'include')
    public_prefix = 'varnock'
    problems = []

    def node_of_include(inc):
        """Folder node of an included header, or None when it is not the library's own."""
        if os.path.isfile(os.path.join(public, inc)) and inc.startswith(public_prefix + '/'):
            return os.path.dirname(inc[len(public_prefix) + 1:]) or '.'
        if os.path.isfile(os.path.join(src, inc)):
            return os.path.dirname(inc) or '.'
        return None

    edges = {}
    for base, is_public in ((public, True), (src, False)):
        for path in files(base):
            rel = os.path.relpath(path, base)
            if is_public:
                rel = rel[len(public_prefix) + 1:] if rel.startswith(public_prefix + '/') else rel
            node = os.path.dirname(rel) or '.'
            with open(path, encoding='utf-8') as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    inc = match.group(1)
                    if is_public and os.path.isfile(os.path.join(src, inc)):
                        problems.append(f'{os.path.relpath(path, root)}:{number}: public header '
                                        f'includes private "{inc}"')
                    target = node_of_include(inc)
                    if target is not None and target != node:
                        edges.setdefault(node, {}).setdefault(
                            target, f'{os.path.relpath(path, root)}:{number}: "{inc}"')

    # Depth-first search for a back edge.
    state = {}
    stack = []

    def visit(node):
        state[node] = 'open'
        stack.append(node)
        for target in sorted(edges.get(node, {})):
            if state.get(target) == 'open':
                cycle = stack[stack.index(target):] + [target]
                lines = [f'  {a} -> {b}  ({edges[a][b]})' for a, b in zip(cycle, cycle[1:])]
                problems.append('folder cycle:\n' + '\n'.join(lines))
            elif target not in state:
                visit(target)
        stack.pop()
        state[node] = 'done'

    for node in sorted(edges):
        if node not in state:
            visit(node)

    for problem in problems:
        print(problem)
    if not problems:
        count = sum(len(targets) for targets in edges.values())
        print(f'{len(set(edges) | {t for ts in edges.values() for t in ts})} folders, '
              f'{count} edges, no cycle; public headers include no private header')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
