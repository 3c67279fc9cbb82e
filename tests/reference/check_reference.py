#!/usr/bin/env python3
"""Checks a library's reference in docs/ against its installed headers, both ways.

Every public name a header declares (types, functions, members, enumerators,
constants, macros) must appear in the reference section of that header, and
every entry the section names must be declared by that header.  The names
come from the compiler's own view of the headers (clang's AST, dumped as
JSON), so that what counts as declared is what a user's compiler sees.

Usage: check_reference.py --clang CLANG --library NAME --doc GUIDE
                          --base DIR... --headers HEADER... [--include DIR...]
  --library   cli, harness, diagnostic or fallible: the folder vennastrel/NAME/
  --doc       the guide whose "## Reference" section documents the library
  --base      the folders the headers are installed relative to
  --headers   the headers the library's targets install (detail/ ones are left out)
  --include   the folders of the libraries the headers include
"""

import argparse
import json
import os
import re
import subprocess
import sys

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# A reference entry: what a list item names before its first ": ".
ENTRY_NAME = re.compile(r"^(?:(?:vennastrel::)?[a-z]+::)?((?:[A-Za-z_][A-Za-z0-9_]*::)*~?[A-Za-z_][A-Za-z0-9_]*)")
MACRO = re.compile(r"^\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)")

DECLARATION_KINDS = {
    "CXXRecordDecl", "FunctionDecl", "CXXMethodDecl", "EnumDecl", "EnumConstantDecl",
    "VarDecl", "FieldDecl", "TypedefDecl", "TypeAliasDecl", "ConceptDecl",
}
TEMPLATE_KINDS = {
    "ClassTemplateDecl", "FunctionTemplateDecl", "TypeAliasTemplateDecl", "VarTemplateDecl",
}


def relative_header(path, bases):
    """The name a header is included by: its path below the base that holds it."""
    real = os.path.realpath(path)
    for base in bases:
        relative = os.path.relpath(real, os.path.realpath(base))
        if not relative.startswith(".."):
            return relative
    return None


def dump(clang, header, include_dirs):
    command = [clang, "-std=c++20", "-x", "c++", "-fsyntax-only", "-Xclang", "-ast-dump=json",
               "-Xclang", "-ast-dump-filter=vennastrel"]
    command += [f"-I{d}" for d in include_dirs]
    source = f'#include "{header}"\n'
    result = subprocess.run(command + ["-"], input=source, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{header} does not compile on its own:\n{result.stderr}")
    decoder = json.JSONDecoder()
    text, at, objects = result.stdout, 0, []
    while True:
        while at < len(text) and text[at].isspace():
            at += 1
        if at >= len(text):
            return objects
        node, at = decoder.raw_decode(text, at)
        objects.append(node)


class Collector:
    """Walks the AST in the order clang printed it: a location names its file
    only when it differs from the one printed before, so the walk keeps the
    last file seen."""

    def __init__(self, library, bases):
        self.library = library
        self.bases = bases
        self.file = None
        self.names = {}  # header -> {qualified name}

    def track(self, node):
        if isinstance(node, dict):
            if "file" in node and ("offset" in node or "line" in node):
                self.file = node["file"]
            for key in ("spellingLoc", "expansionLoc", "begin", "end"):
                if key in node:
                    self.track(node[key])

    def header_of_current(self):
        if self.file is None:
            return None
        relative = relative_header(self.file, self.bases)
        prefix = f"vennastrel/{self.library}/"
        if relative is None or not relative.startswith(prefix) or "/detail/" in relative:
            return None
        return relative

    def visit(self, node, scope, in_library):
        kind = node.get("kind", "")
        self.track(node.get("loc", {}))
        header = self.header_of_current()
        self.track(node.get("range", {}))
        name = node.get("name", "")
        if kind == "NamespaceDecl":
            inner = scope + [name]
            if inner[:2] == ["vennastrel", self.library]:
                if name.startswith("detail") or (len(inner) > 2 and name == ""):
                    self.skip(node)
                    return
                self.children(node, inner, True, public_default=True)
            elif inner == ["vennastrel"]:
                self.children(node, inner, False, public_default=True)
            else:
                self.skip(node)
            return
        # Out-of-line definitions of members name what the class declared already.
        if not in_library or node.get("isImplicit") or "parentDeclContextId" in node:
            self.skip(node)
            return
        if kind in TEMPLATE_KINDS:
            # The templated declaration is the template's only named child
            # that is not a parameter.
            self.children(node, scope, True, public_default=True, template=True)
            return
        if kind == "FriendDecl":
            self.children(node, scope, True, public_default=True)
            return
        if kind == "UsingDecl":
            # A name brought in from another library is this header's to document too.
            if header and name:
                self.names.setdefault(header, set()).add("::".join(scope[2:] + [name.split("::")[-1]]))
            self.skip(node)
            return
        if kind in DECLARATION_KINDS or kind == "CXXConstructorDecl":
            declaration_only = ((kind == "CXXRecordDecl" and not node.get("completeDefinition"))
                                or (kind == "EnumDecl" and "inner" not in node))
            if (header and name and kind != "CXXConstructorDecl" and not declaration_only
                    and not name.startswith("operator")):
                self.names.setdefault(header, set()).add("::".join(scope[2:] + [name]))
            if kind in ("CXXRecordDecl", "EnumDecl") and name:
                public = kind == "EnumDecl" or node.get("tagUsed") != "class"
                self.children(node, scope + [name], True, public_default=public)
                return
        self.skip(node)

    def children(self, node, scope, in_library, public_default, template=False):
        public = public_default
        for child in node.get("inner", []):
            kind = child.get("kind", "")
            if kind == "AccessSpecDecl":
                self.track(child.get("loc", {}))
                self.track(child.get("range", {}))
                public = child.get("access") == "public"
                continue
            if template and kind.endswith("TemplateParmDecl"):
                self.skip(child)
                continue
            if public:
                self.visit(child, scope, in_library)
            else:
                self.skip(child)

    def skip(self, node):
        """Follows the locations of a subtree left out, for the file state."""
        if isinstance(node, dict):
            for key, value in node.items():
                if key in ("loc", "range"):
                    self.track(value)
                elif isinstance(value, (dict, list)):
                    self.skip(value)
        elif isinstance(node, list):
            for value in node:
                self.skip(value)


def macros(header):
    with open(header, encoding="utf-8") as source:
        return {m.group(1) for line in source if (m := MACRO.match(line))
                if not m.group(1).endswith("_HPP") and "DETAIL" not in m.group(1)}


def reference_sections(doc, library):
    """The reference's sections by header, each a list of (line number, item text)."""
    sections, current, in_reference, item = {}, None, False, None
    with open(doc, encoding="utf-8") as text:
        lines = text.read().split("\n")
    for number, line in enumerate(lines, 1):
        if line.startswith("## "):
            in_reference = line.strip() == "## Reference"
            current = None
            continue
        if not in_reference:
            continue
        if line.startswith("### "):
            match = re.match(r"### `(vennastrel/[^`]+\.hpp)`", line)
            current = match.group(1) if match else None
            if current is not None and not current.startswith(f"vennastrel/{library}/"):
                current = None
            if current is not None:
                if current in sections:
                    problems.append(f"{doc}:{number}: {current} has two sections")
                sections.setdefault(current, [])
            continue
        if current is None:
            continue
        if line.startswith("- "):
            item = [number, line[2:]]
            sections[current].append(item)
        elif line.startswith("  ") and item is not None:
            item[1] += " " + line.strip()
        else:
            item = None
    return sections


def entry_names(item):
    """The names an item documents: its backticked spans before the first ': '."""
    head = []
    for at, piece in enumerate(item.split("`")):
        if at % 2 == 0:
            if ": " in piece or piece.rstrip().endswith(":"):
                break
        else:
            head.append(piece)
    return head


problems = []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--clang", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--doc", required=True)
    parser.add_argument("--base", nargs="+", required=True)
    parser.add_argument("--headers", nargs="+", required=True)
    parser.add_argument("--include", nargs="*", default=[])
    arguments = parser.parse_args()

    headers = []
    for header in arguments.headers:
        if not os.path.isabs(header):
            header = next((os.path.join(b, header) for b in arguments.base
                           if os.path.exists(os.path.join(b, header))), header)
        relative = relative_header(header, arguments.base)
        if relative is None:
            sys.exit(f"{header} lies in none of the base folders")
        if relative.startswith(f"vennastrel/{arguments.library}/") and "/detail/" not in relative:
            headers.append((header, relative))
    declared = {}
    for header, relative in sorted(headers, key=lambda h: h[1]):
        collector = Collector(arguments.library, arguments.base)
        for node in dump(arguments.clang, header, arguments.base + arguments.include):
            collector.visit(node, [], False)
        names = collector.names.get(relative, set()) | macros(header)
        declared[relative] = names

    sections = reference_sections(arguments.doc, arguments.library)
    for header, names in sorted(declared.items()):
        if not names:
            continue  # a header that only includes others
        if header not in sections:
            problems.append(f"{arguments.doc}: no reference section for {header}")
            continue
        mentioned = set()
        for _, item in sections[header]:
            for piece in item.split("`")[1::2]:
                mentioned |= set(IDENTIFIER.findall(piece))
        # A macro's long spelling is documented by its short one, as the guide
        # says every macro has both.
        short_prefix = f"{arguments.library.upper()}_"
        mentioned |= {"VENNASTREL_" + m[len(short_prefix):] for m in mentioned
                      if m.startswith(short_prefix)}
        for name in sorted(names):
            if name.split("::")[-1] not in mentioned:
                problems.append(f"{arguments.doc}: {header} declares {name}, which its reference does not name")

    for header, items in sorted(sections.items()):
        if header not in declared:
            problems.append(f"{arguments.doc}: the reference documents {header}, which is not installed")
            continue
        names = declared[header]
        simple = {name.split("::")[-1] for name in names}
        seen = {}
        for number, item in items:
            for entry in entry_names(item):
                if entry in seen:
                    problems.append(f"{arguments.doc}:{number}: `{entry}` is documented twice (first on line {seen[entry]})")
                seen.setdefault(entry, number)
                match = ENTRY_NAME.match(entry)
                if not match:
                    continue
                name = match.group(1)
                if name == "operator":
                    continue  # operators are not names the check collects
                known = (name in simple if "::" not in name
                         else any(n == name or n.endswith("::" + name) for n in names))
                if not known:
                    problems.append(f"{arguments.doc}:{number}: `{entry}` names {name}, which {header} does not declare")

    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} differences between the reference and the headers")
        return 1
    print(f"{sum(len(n) for n in declared.values())} public names of vennastrel/{arguments.library}/ match the reference")
    return 0


if __name__ == "__main__":
    sys.exit(main())
