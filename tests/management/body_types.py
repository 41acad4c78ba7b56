"""For each JSON object on standard input (one per line) prints its members as name:type, in
order, separated by commas: the types a JSON reader of the service sees (str, int, bool, ...)."""
import json
import sys

for line in sys.stdin.buffer.read().splitlines():
    if line.strip():
        members = json.loads(line, object_pairs_hook=list)
        print(",".join("%s:%s" % (name, type(value).__name__) for name, value in members))
