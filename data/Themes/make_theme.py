#!/usr/bin/env python3
"""Writes the theme archive Themes/default.zip reproducibly.

Usage: make_theme.py OUTPUT.zip
The images arrive with the window toolkit; until then the archive is empty.
"""
import sys
import zipfile

ENTRIES = []  # (name, bytes)


def main():
    out = sys.argv[1]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in ENTRIES:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)


if __name__ == "__main__":
    main()
