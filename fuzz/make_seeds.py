#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus into OUT_DIR: one seed per transcript case
of tests/transcripts/*.txt (its commands, and one RecvString for each answer
line), and the hand-written seeds of fuzz/seeds/ (the edge-case tables of the
command language, already in the fuzzer's script format).

Usage: fuzz/make_seeds.py OUT_DIR
"""
import pathlib
import re
import sys


def transcript_seeds(path):
    """Yields (case name, script bytes) for each case of one transcript."""
    name, steps = 'start', []
    for raw in path.read_bytes().split(b'\n'):
        line = raw[:-1] if raw.endswith(b'\r') else raw
        if not line or line.startswith(b'#'):
            continue
        if line.startswith(b'=== '):
            if steps:
                yield name, steps
            name, steps = line[4:].decode('latin-1'), []
        elif line.startswith(b'>'):
            steps.append(line[2:])
        elif line.startswith(b'<'):
            steps.append(b'<')
    if steps:
        yield name, steps


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = pathlib.Path(__file__).resolve().parent.parent
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    count = 0
    for path in sorted((root / 'tests' / 'transcripts').glob('*.txt')):
        for name, steps in transcript_seeds(path):
            slug = re.sub(r'[^A-Za-z0-9]+', '_', name).strip('_')
            (out / f'transcript_{path.stem}_{slug}').write_bytes(b'\n'.join(steps) + b'\n')
            count += 1
    for path in sorted((root / 'fuzz' / 'seeds').glob('*.txt')):
        (out / f'table_{path.stem}').write_bytes(path.read_bytes())
        count += 1
    print(f'make_seeds: {count} seeds in {out}')


if __name__ == '__main__':
    main()
