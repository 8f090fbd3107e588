#!/usr/bin/env python3
"""The worked example of sealed requests in docs/wire-format.md, opened by the
Python sketch beside it (with the `cryptography` package, a second
implementation of X25519 and AES-GCM): it must give the payload the table names.
Usage: check-sealed-example.py WIRE-FORMAT.md; exit 77 without `cryptography`."""
import re
import sys

try:
    import cryptography  # noqa: F401
except ImportError:
    print("python3-cryptography is not installed: skipped")
    sys.exit(77)

document = open(sys.argv[1], encoding="utf-8").read()
section = document[document.index("## Sealed requests"):document.index("## For service developers")]
sketch = re.search(r"```python\n(.*?)```", section, re.S).group(1)
data = "".join(re.search(r"The request data \(\d+ characters.*?```\n(.*?)```", section, re.S).group(1).split())
private_key = re.search(r"as a key text `([A-Za-z0-9_-]{43})`", section).group(1)
path = re.search(r"\| path \(`aad`\) \| `([^`]+)` \|", section).group(1)
payload = re.search(r"\| payload \(\d+ bytes\) \| `(.+)` \|", section).group(1)

names = {}
exec(sketch, names)
opened = names["open_sealed"](private_key, path, data).decode()
if opened != payload:
    sys.exit("the worked example opens to %r, not to the payload of the table %r" % (opened, payload))
print("the worked example opens to its payload (%d bytes)" % len(opened))
