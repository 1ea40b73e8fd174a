#!/usr/bin/env python3
"""Measures how well `corvane-cli generate --bind auto` recognises renames on real forms.

For each form: a project is generated once; then, at random, some objects of the form are renamed
(the creation line otherwise unchanged), some renamed and moved, some deleted while another object
of the same function is added elsewhere. The second run's " -> Note: ... renamed ..." lines are
compared with what was done: right (a pure rename recognised), wrong (any other pair) and missed
(a pure rename not recognised).

    scripts/rename_precision.py build/src/corvane-cli FORM_OR_DIR... [--trials N] [--seed S]
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

CREATION = re.compile(
    r"^(\s*(?:If\s+)?)(OpenWindow|CreateMenu|CreatePopupMenu|CreateImageMenu|CreatePopupImageMenu|"
    r"MenuItem|CreateStatusBar|CreateToolBar|ToolBarStandardButton|ToolBarImageButton|\w+Gadget)"
    r"\(#(\w+)\s*([,)])(.*)$", re.IGNORECASE)
NOTE = re.compile(r"^ -> Note: (\w+) (\S+) renamed (\S+) \(the same creation line\)")
PROJECT = """[FILES]
{form}

[SWITCH]
Parend=0
PB_Ignore=0
Multilang=0
Image_Include=0
Image_Null=0
UseCallFast=0
Utf8=1
MacMenuEvents=0

[WINDOW]

[MENU]

[MENUITEM]

[STATUSBAR]

[TOOLBAR]

[GADGET]
"""


def forms(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, _, files in os.walk(path):
                for name in sorted(files):
                    if name.lower().endswith((".pbf", ".pb", ".pbi")):
                        yield os.path.join(root, name)
        else:
            yield path


def run(cli, args):
    return subprocess.run([cli] + args, capture_output=True, text=True, errors="replace")


def moved(rest):
    """The arguments after the name with the first number changed, or None when there is none."""
    match = re.search(r"\b(\d+)\b", rest)
    if not match:
        return None
    return rest[:match.start()] + str(int(match.group(1)) + 7) + rest[match.end():]


def trial(cli, form, rng, counts):
    with tempfile.TemporaryDirectory() as tmp:
        name = os.path.basename(form)
        target = os.path.join(tmp, name)
        shutil.copy(form, target)
        project = os.path.join(tmp, "p.pbm")
        with open(project, "w") as out:
            out.write(PROJECT.format(form=name))
        if run(cli, ["generate", "-q", project]).returncode not in (0, 3):
            return False
        # The names the run knows (form code inside procedures), window prefixes included.
        with open(project, encoding="latin-1") as f:
            known = [line.strip() for line in f.read().split("\n")
                     if line.strip() and not line.startswith("[") and "=" not in line
                     and line.strip() != name]
        with open(target, encoding="latin-1") as f:
            lines = f.read().split("\n")
        objects = {}
        for i, line in enumerate(lines):
            m = CREATION.match(line)
            if not m or m.group(3).upper() == "PB_ANY" or m.group(3) in objects:
                continue
            raw = m.group(3)
            if any(k == raw or k.endswith("_" + raw) for k in known):
                objects[raw] = i
        if not objects:
            return False
        renames, others = {}, {}
        windows = {raw for raw, i in objects.items()
                   if CREATION.match(lines[i]).group(2).lower() == "openwindow"}
        serial = rng.randrange(10**6)
        for old, index in objects.items():
            roll = rng.random()
            if roll < 0.6:
                continue
            serial += 1
            new = "Zq%d" % serial
            line = lines[index]
            if roll < 0.8:
                renames[old] = new
            elif roll < 0.9:
                m = CREATION.match(line)
                rest = moved(m.group(5))
                if rest is None:
                    continue
                lines[index] = m.group(1) + m.group(2) + "(#" + old + m.group(4) + rest
                others[old] = new
            else:
                # Deleted, and an object of the same function added elsewhere.
                m = CREATION.match(line)
                rest = moved(m.group(5))
                if rest is None:
                    continue
                lines[index] = m.group(1) + m.group(2) + "(#" + new + m.group(4) + rest
                others["#deleted " + old] = new
                old = None
            if old is not None:
                for j, text in enumerate(lines):
                    lines[j] = re.sub(r"#" + re.escape(old) + r"\b", "#" + new, text)
        with open(target, "w", encoding="latin-1") as f:
            f.write("\n".join(lines))
        result = run(cli, ["generate", project, "--bind", "auto", "--unbound", "continue"])
        found = set()
        for line in result.stdout.split("\n"):
            m = NOTE.match(line)
            if not m:
                continue
            old_full, new_full = m.group(2), m.group(3)
            truth = [o for o, n in renames.items()
                     if new_full.endswith(n) and (old_full == o or old_full.endswith("_" + o))]
            if truth:
                counts["right"] += 1
                found.add(truth[0])
            else:
                counts["wrong"] += 1
                print("wrong: %s: %s > %s" % (name, old_full, new_full), file=sys.stderr)
        # A window renamed and moved (or deleted) is left to the user, and so are the objects
        # whose names carry its name: counted apart.
        window_left = any(o in windows or o.replace("#deleted ", "") in windows for o in others)
        for old in renames:
            if old not in found and window_left and old not in windows:
                counts["missed, window left to the user"] += 1
            elif old not in found:
                counts["missed"] += 1
                print("missed: %s: %s > %s" % (name, old, renames[old]), file=sys.stderr)
                if os.environ.get("KEEP"):
                    shutil.copytree(tmp, os.path.join(os.environ["KEEP"], "%s-%d" % (name, serial)),
                                    dirs_exist_ok=True)
        counts["renamed"] += len(renames)
        counts["changed otherwise"] += len(others)
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--trials", type=int, default=5)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    counts = {"forms": 0, "renamed": 0, "changed otherwise": 0, "right": 0, "wrong": 0,
              "missed": 0, "missed, window left to the user": 0}
    for form in forms(args.paths):
        used = False
        for _ in range(args.trials):
            used = trial(args.cli, form, rng, counts) or used
        counts["forms"] += 1 if used else 0
    for key, value in counts.items():
        print("%s: %d" % (key, value))
    pairs = counts["right"] + counts["wrong"]
    if pairs:
        print("precision: %.3f" % (counts["right"] / pairs))
    if counts["renamed"]:
        print("recall: %.3f" % (counts["right"] / counts["renamed"]))


if __name__ == "__main__":
    main()
