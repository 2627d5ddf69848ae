#!/usr/bin/env python3
"""Reads a DXF file with ezdxf's recover mode and audits it. Prints the recover and audit error
counts, $INSUNITS, the extent of modelspace in the file's unit and the count of each entity kind
in modelspace; exits 0 only when neither recover nor the audit found an error."""
import sys
from collections import Counter

from ezdxf import bbox, recover

doc, auditor = recover.readfile(sys.argv[1])
recovered = len(auditor.errors)
audit = doc.audit()
print(f"recover {recovered} audit {len(audit.errors)}")
print(f"insunits {doc.header.get('$INSUNITS', 0)}")
box = bbox.extents(doc.modelspace())
if box.has_data:
    print("extents " + " ".join(repr(v) for v in (*box.extmin, *box.extmax)))
for kind, n in sorted(Counter(e.dxftype() for e in doc.modelspace()).items()):
    print(f"{kind} {n}")
for e in list(auditor.errors) + list(audit.errors):
    print(f"error {e.code} {e.message}")
sys.exit(0 if recovered == 0 and not audit.errors else 1)
