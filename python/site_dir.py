"""Prints the folder, relative to the prefix given, that this interpreter imports packages
from: the shortest of its site folders (the user's one included) under that prefix. When none
lies there, the prefix's own site-packages layout, with a warning on stderr."""
import os
import site
import sys
import sysconfig

prefix = os.path.realpath(sys.argv[1])
searched = list(site.getsitepackages()) + [site.getusersitepackages()]
under = []
for folder in searched:
    relative = os.path.relpath(os.path.realpath(folder), prefix)
    if not relative.startswith(os.pardir) and relative != os.curdir:
        under.append(relative)
if under:
    print(min(under, key=len))
else:
    platlib = sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
    print(os.path.relpath(platlib, prefix))
    print(f"{sys.executable} does not search {platlib}: import kdga from there needs "
          f"PYTHONPATH={platlib}", file=sys.stderr)
