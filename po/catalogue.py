#!/usr/bin/env python3
"""The translation catalogues and the texts of the code, by the gettext tools.

  catalogue.py pot    --source-dir S --texts-tool T --out FILE.pot
  catalogue.py update --source-dir S --texts-tool T --work DIR
  catalogue.py check  --source-dir S --texts-tool T --work DIR

pot     the template: every literal the code passes to _, Tr or N_ (xgettext),
        and the texts that reach _ from data (T: the definition files'
        groups and captions, the operation kinds).
update  merges the template into every po/<code>.po (msgmerge): new texts
        appear untranslated, texts no longer used become obsolete.
check   fails when a text of the template has no translation in a catalogue
        (missing, empty or fuzzy: msgcmp), when an English entry still holds
        Cyrillic, or when a Russian literal of the windows' code is neither
        marked for translation nor marked "untranslated" in a comment on its
        line.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

# Code whose literals pass through the translation lookup.
CODE_DIRS = ["core", "app", "journal_plugin", "plot_plugin", "tools/qdtool"]
# Code of the windows, where a Russian literal is a text the user sees.
WINDOW_DIRS = ["app", "journal_plugin", "plot_plugin"]
# Tests, fuzzers, benchmarks and helper programs show nothing to the user.
SKIP_DIRS = {"tests", "fuzz", "bench", "tools", "sample"}
KEYWORDS = ["_", "Tr", "N_"]
CYRILLIC = re.compile("[\u0400-\u04ff]")


def sources(root, dirs):
    found = []
    for top in dirs:
        base = os.path.join(root, top)
        for path, subdirs, files in os.walk(base):
            rel = os.path.relpath(path, root)
            # A skipped directory below a listed one ("app/tests"), not the
            # listed one itself ("tools/qdtool").
            subdirs[:] = sorted(d for d in subdirs if d not in SKIP_DIRS)
            found += [os.path.join(rel, f) for f in sorted(files) if f.endswith((".cpp", ".h"))]
    return found


def run(args, **kw):
    return subprocess.run(args, check=True, **kw)


def make_template(root, texts_tool, out):
    with tempfile.TemporaryDirectory() as tmp:
        code = os.path.join(tmp, "code.pot")
        data = os.path.join(tmp, "data.pot")
        run(["xgettext", "--language=C++", "--from-code=UTF-8", "--add-location=file", "--no-wrap",
             "--package-name=Quendel", "--output=" + code]
            + ["--keyword=" + k for k in KEYWORDS] + sources(root, CODE_DIRS), cwd=root)
        run([texts_tool, data])
        run(["msgcat", "--use-first", "--no-wrap", "--sort-by-file", "--output-file=" + out, code, data])


def catalogues(root):
    po = os.path.join(root, "po")
    return [os.path.join(po, f) for f in sorted(os.listdir(po)) if f.endswith(".po")]


def read_po(path):
    """msgid -> (msgstr, fuzzy) of the live entries of a catalogue."""
    entries, msgid, msgstr, fuzzy, field = {}, None, None, False, None

    def flush():
        if msgid:
            entries[msgid] = (msgstr or "", fuzzy)

    def unquote(s):
        return bytes(s.strip()[1:-1], "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")

    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("#,"):
            flush()
            msgid, msgstr, field = None, None, None
            fuzzy = "fuzzy" in line
        elif line.startswith("msgid "):
            if field == "msgstr":
                flush()
                fuzzy = False
            msgid, msgstr, field = unquote(line[6:]), None, "msgid"
        elif line.startswith("msgstr "):
            msgstr, field = unquote(line[7:]), "msgstr"
        elif line.startswith('"') and field == "msgid":
            msgid += unquote(line)
        elif line.startswith('"') and field == "msgstr":
            msgstr += unquote(line)
        elif not line.strip() or line.startswith("#~"):
            flush()
            msgid, msgstr, fuzzy, field = None, None, False, None
    flush()
    return entries


# A string or character literal, a comment, or anything else, in C++ code.
TOKEN = re.compile(r'''
    (?P<raw>R"(?P<delim>[^(]*)\((?P<rawbody>.*?)\)(?P=delim)")
  | (?P<str>"(?P<body>(?:[^"\\\n]|\\.)*)")
  | (?P<chr>'(?:[^'\\\n]|\\.)*')
  | (?P<line>//[^\n]*)
  | (?P<block>/\*.*?\*/)
''', re.S | re.X)


def unescape_c(body):
    return bytes(body, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8", "replace")


def unmarked_literals(root, known):
    """Russian literals of the windows' code that no keyword extracts."""
    problems = []
    for rel in sources(root, WINDOW_DIRS):
        text = open(os.path.join(root, rel), encoding="utf-8").read()
        lines = text.split("\n")
        for m in TOKEN.finditer(text):
            if not m.group("str"):
                continue
            literal = unescape_c(m.group("body"))
            if not CYRILLIC.search(literal) or literal in known:
                continue
            number = text.count("\n", 0, m.start()) + 1
            comment = lines[number - 1].split("//", 1)
            if len(comment) > 1 and "untranslated" in comment[1]:
                continue
            problems.append('%s:%d: "%s" is shown but not marked for translation '
                            "(pass it through _ or Tr, or mark it N_)" % (rel, number, literal))
    return problems


def check(root, texts_tool, work):
    os.makedirs(work, exist_ok=True)
    pot = os.path.join(work, "quendel.pot")
    make_template(root, texts_tool, pot)
    failures = []
    known = read_po(pot)
    for po in catalogues(root):
        name = os.path.relpath(po, root)
        entries = read_po(po)
        # msgcmp decides; the list says which texts it misses.
        if subprocess.run(["msgcmp", po, pot], capture_output=True).returncode != 0:
            missing = [m for m in known if not entries.get(m, ("", False))[0] or entries[m][1]]
            failures.append("%s lacks the translation (missing, empty or fuzzy) of:\n%s"
                            % (name, "\n".join('  "%s"' % m for m in missing) or "  (see msgcmp)"))
        if os.path.basename(po) == "en.po":
            for msgid, (msgstr, fuzzy) in entries.items():
                if msgstr and CYRILLIC.search(msgstr):
                    failures.append('%s: the English text of "%s" holds Cyrillic: "%s"' % (name, msgid, msgstr))
    failures += unmarked_literals(root, known)
    for f in failures:
        print(f)
    if failures:
        print("\nAdd the English texts to po/en.po (ninja update-po merges new texts into it).")
        return 1
    print("every text of the code has its English entry")
    return 0


def update(root, texts_tool, work):
    os.makedirs(work, exist_ok=True)
    pot = os.path.join(work, "quendel.pot")
    make_template(root, texts_tool, pot)
    for po in catalogues(root):
        run(["msgmerge", "--quiet", "--update", "--backup=none", "--add-location=file", "--no-wrap",
             "--sort-by-file", po, pot])
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["pot", "update", "check"])
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--texts-tool", required=True)
    parser.add_argument("--out")
    parser.add_argument("--work")
    a = parser.parse_args()
    root = os.path.abspath(a.source_dir)
    if a.mode == "pot":
        make_template(root, a.texts_tool, a.out)
        return 0
    work = a.work or tempfile.mkdtemp()
    return (update if a.mode == "update" else check)(root, a.texts_tool, work)


if __name__ == "__main__":
    sys.exit(main())
