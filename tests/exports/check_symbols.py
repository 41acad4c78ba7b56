#!/usr/bin/python3
"""Compares the dynamic symbols of the built libflnx.so with the checked-in export lists (one
per family, exports/symbols/*.txt), and
checks that every group of names the export table gives one entry point shares one address
while different entry points have different addresses."""

import glob
import os
import subprocess
import sys


def main(lib, symbol_dir, entries_file):
    out = subprocess.run(["nm", "-D", "--defined-only", lib], check=True, capture_output=True,
                         text=True).stdout
    address = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) != 3:
            continue
        name = parts[2].split("@")[0]
        address[name] = parts[0]
    expected = set()
    for path in glob.glob(os.path.join(symbol_dir, "*.txt")):
        with open(path) as f:
            expected |= {l.strip() for l in f if l.strip()}
    failures = []
    missing = sorted(expected - set(address))
    extra = sorted(set(address) - expected)
    if missing:
        failures.append("not exported: " + " ".join(missing))
    if extra:
        failures.append("exported but not in the list: " + " ".join(extra))
    owners = {}
    with open(entries_file) as f:
        for line in f:
            names = line.split()
            addrs = {address.get(n) for n in names}
            if len(addrs) != 1:
                failures.append("one entry point, several addresses: " + " ".join(names))
                continue
            addr = addrs.pop()
            if addr in owners:
                failures.append(f"{names[0]} and {owners[addr]} share an address")
            owners[addr] = names[0]
    for f in failures:
        print(f, file=sys.stderr)
    print(f"{len(address)} exported names, {len(owners)} entry points")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
