"""Prints each member of the JSON object on standard input as name:type, in order, one per line:
the types a JSON reader of the service sees (str, int, bool, ...)."""
import json
import sys

for name, value in json.loads(sys.stdin.buffer.read(), object_pairs_hook=list):
    print("%s:%s" % (name, type(value).__name__))
