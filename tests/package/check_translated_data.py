#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
"""Checks a merged desktop entry and metainfo against their templates and the .po files.

The untranslated texts must be the template's (Chinese) ones, unchanged, and every language of
po/LINGUAS must add, for each translatable text, exactly the translation its .po file gives:
Key[lang]= lines in the desktop entry, xml:lang="lang" siblings in the metainfo.

Usage: check_translated_data.py SOURCE_DIR DESKTOP METAINFO...
A metainfo without a screenshot is held to the template without one. Prints one line per problem
and exits 1 when there is any.
"""
import gettext
import io
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
DESKTOP_KEYS = ("Name", "GenericName", "Comment", "Keywords")
METAINFO_PATHS = ("name", "summary", "description/p", "screenshots/screenshot/caption")

problems = []


def catalogs(source_dir):
    """Each language of po/LINGUAS with its compiled catalogue, as msgfmt builds it."""
    po_dir = os.path.join(source_dir, "po")
    with open(os.path.join(po_dir, "LINGUAS"), encoding="utf-8") as linguas:
        languages = [w for line in linguas if not line.startswith("#") for w in line.split()]
    result = {}
    for language in languages:
        mo = subprocess.run(["msgfmt", "-o", "-", os.path.join(po_dir, language + ".po")],
                            check=True, capture_output=True).stdout
        result[language] = gettext.GNUTranslations(io.BytesIO(mo))._catalog
    return result


def desktop_lines(path):
    with open(path, encoding="utf-8") as file:
        return [line.rstrip("\n") for line in file if line.strip()]


def check_desktop(template, merged, languages):
    expected = []
    for line in desktop_lines(template):
        expected.append(line)
        key, _, value = line.partition("=")
        if key in DESKTOP_KEYS:
            for language, catalog in languages.items():
                if value not in catalog:
                    problems.append(f"{merged}: {language}.po does not translate {key} '{value}'")
                expected.append(f"{key}[{language}]={catalog.get(value, '')}")
    got = desktop_lines(merged)
    if sorted(got) != sorted(expected):
        missing = [line for line in expected if line not in got]
        extra = [line for line in got if line not in expected]
        problems.append(f"{merged}: lacks {missing}, has besides {extra}")


def normalized(element):
    return re.sub(r"\s+", " ", "".join(element.itertext())).strip()


def untranslated_texts(root):
    return {path: [normalized(e) for e in root.findall(path) if XML_LANG not in e.attrib]
            for path in METAINFO_PATHS}


def check_metainfo(template_root, merged, languages):
    root = ET.parse(merged).getroot()
    if root.find("screenshots") is None:
        template_root = ET.fromstring(ET.tostring(template_root))
        for screenshots in template_root.findall("screenshots"):
            template_root.remove(screenshots)
    source = untranslated_texts(template_root)
    got = untranslated_texts(root)
    for path in METAINFO_PATHS:
        if got[path] != source[path]:
            problems.append(f"{merged}: the untranslated <{path}> are {got[path]}, the template has {source[path]}")
        for language, catalog in languages.items():
            translated = [normalized(e) for e in root.findall(path) if e.get(XML_LANG) == language]
            wanted = [catalog.get(text) for text in got[path]]
            if None in wanted:
                problems.append(f"{merged}: {language}.po does not translate every <{path}>: {got[path]}")
            elif translated != wanted:
                problems.append(f"{merged}: <{path} xml:lang=\"{language}\"> are {translated}, expected {wanted}")
    other = {e.get(XML_LANG) for e in root.iter() if XML_LANG in e.attrib} - set(languages)
    if other:
        problems.append(f"{merged}: texts in languages that po/LINGUAS does not name: {sorted(other)}")


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    source_dir, desktop = argv[1:3]
    languages = catalogs(source_dir)
    if not languages:
        problems.append("po/LINGUAS names no language")
    check_desktop(os.path.join(source_dir, "data", "zelmora.desktop.in"), desktop, languages)
    template = ET.parse(os.path.join(source_dir, "data", "zelmora.metainfo.xml.in")).getroot()
    for metainfo in argv[3:]:
        check_metainfo(template, metainfo, languages)
    for problem in problems:
        print(problem)
    if not problems:
        print(f"the Chinese texts and their {', '.join(languages)} translations are all in place")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
