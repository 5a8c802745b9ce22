#!/usr/bin/python3
"""writer_check.py OUT...: how ezdxf reads DXF files this system wrote.

For each file: "file <path>", then
  "readfile ok" or "readfile failed <message>",
  "audit <n>" with the number of audit errors, then one "error <code> <message>" line each,
  "fix <code> <entity> <message>" for every fix other than the one ezdxf 0.18 reports on its own
  R12 output (INVALID_OWNER_HANDLE, 202, on the SEQEND of a polyline in a block),
  "recover ok" or "recover <n>" with one "error ..." line per error ezdxf's recover mode found.
"""

import sys

import ezdxf
from ezdxf import recover

INVALID_OWNER_HANDLE = 202


def expected_fix(fix):
    # The fixed SEQEND is deleted by then; its message names it.
    return fix.code == INVALID_OWNER_HANDLE and "SEQEND" in fix.message


def check(path):
    print("file " + path)
    try:
        doc = ezdxf.readfile(path)
        print("readfile ok")
        auditor = doc.audit()
        print("audit %d" % len(auditor.errors))
        for e in auditor.errors:
            print("error %d %s" % (e.code, e.message))
        for f in auditor.fixes:
            if not expected_fix(f):
                kind = f.entity.dxftype() if f.entity is not None else "-"
                print("fix %d %s %s" % (f.code, kind, f.message))
    except Exception as exc:  # any failure is the finding
        print("readfile failed " + str(exc).replace("\n", " "))
    try:
        doc, auditor = recover.readfile(path)
        if auditor.has_errors:
            print("recover %d" % len(auditor.errors))
            for e in auditor.errors:
                print("error %d %s" % (e.code, e.message))
        else:
            print("recover ok")
    except Exception as exc:
        print("recover failed " + str(exc).replace("\n", " "))
    sys.stdout.flush()


for name in sys.argv[1:]:
    check(name)
