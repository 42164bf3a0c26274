#!/usr/bin/python3
"""Writes a manual page from a command's --help and a template of the sections the help
does not hold, so that the manual names exactly the options the program takes.

    make-manual.py TEMPLATE OUTPUT COMMAND [WORD...]

COMMAND WORD... --help is run; its text becomes the page's SYNOPSIS, DESCRIPTION,
OPTIONS (a sub-section for each "Heading:" line, and one for the options of another
program whose help follows, after its own "Usage:" line), DIAGNOSTICS ("Errors: ..."),
EXIT STATUS and EXAMPLES, written where the template holds the line @HELP@.

The help is read as its own layout writes it: paragraphs at the margin; items (an
option, a status, an example) indented by two spaces, their text on the same line
after two spaces or on the lines below, indented further; lines indented deeper still
are shown as they stand.
"""

import re
import subprocess
import sys

# Headings of the help that are sections of their own; every other heading is a
# sub-section of OPTIONS.
SECTIONS = {"Errors": "DIAGNOSTICS", "Exit status": "EXIT STATUS", "Examples": "EXAMPLES"}
HEADING = re.compile(r"^([A-Z][A-Za-z ,']*):(?: (.*))?$")
ITEM = re.compile(r"^  (\S.*?)(?: {2,}(\S.*))?$")


def escaped(text):
    """Text as roff shows it as it stands: backslashes and hyphens kept, no line taken
    for a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def item_tag(tag):
    """An item's tag with option names in bold and placeholders (N, FILE) in italics."""
    words = []
    for word in re.split(r"( |, )", tag):
        if word.startswith("-"):
            words.append(f"\\fB{escaped(word)}\\fR")
        elif re.fullmatch(r"[A-Z][A-Z0-9.]*", word):
            words.append(f"\\fI{escaped(word)}\\fR")
        else:
            words.append(escaped(word))
    return "".join(words)


class Manual:
    def __init__(self):
        self.sections = {}  # title: roff lines, in the order first met
        self.section = None
        self.subsection = None

    def enter(self, title, subsection=None):
        self.section = self.sections.setdefault(title, [])
        if subsection:
            self.section.append(f".SS {subsection}")
        self.subsection = subsection

    def paragraph(self, lines):
        if self.section is None:
            self.enter("DESCRIPTION")
        self.section.append(".PP")
        self.section.extend(escaped(line) for line in lines)

    def item(self, tag, body):
        """An item and the lines of its text, each with its indent."""
        if self.section is None or (self.subsection is None and self.section is self.sections.get("DESCRIPTION")):
            self.enter("OPTIONS")
        if self.section is self.sections.get("EXAMPLES"):
            self.section.extend([".PP", ".EX", escaped(tag), ".EE"])
            return
        self.section.extend([".TP", item_tag(tag)])
        margin = min((indent for indent, _ in body), default=0)
        shown = False
        for indent, line in body:
            if (indent > margin) != shown:
                self.section.append(".fi" if shown else ".nf")
                shown = not shown
            self.section.append(escaped(" " * (indent - margin) + line) if shown else escaped(line))
        if shown:
            self.section.append(".fi")

    def roff(self):
        lines = []
        order = ["DESCRIPTION", "OPTIONS", *SECTIONS.values()]
        for title, body in sorted(self.sections.items(), key=lambda section: order.index(section[0])):
            lines.append(f'.SH "{title}"')
            lines.extend(body)
        return "\n".join(lines) + "\n"


def blocks(help_text):
    """The help's blocks: ('usage', text), ('heading', title, text or None),
    ('paragraph', lines) and ('item', tag, [(indent, line)])."""
    lines = help_text.splitlines()
    position = 0
    while position < len(lines):
        line = lines[position]
        position += 1
        if not line.strip():
            continue
        if line.startswith("Usage: "):
            yield "usage", line[len("Usage: "):]
        elif (item := ITEM.match(line)) is not None:
            body = [(item.start(2), item.group(2))] if item.group(2) else []
            while position < len(lines) and lines[position].startswith("   "):
                text = lines[position]
                body.append((len(text) - len(text.lstrip()), text.strip()))
                position += 1
            yield "item", item.group(1), body
        else:
            paragraph = [line]
            while position < len(lines) and lines[position].strip() and not lines[position].startswith(" "):
                paragraph.append(lines[position])
                position += 1
            heading = HEADING.match(paragraph[0])
            if heading is not None:
                first = [heading.group(2)] if heading.group(2) else []
                yield "heading", heading.group(1), first + paragraph[1:]
            else:
                yield "paragraph", paragraph


def manual_of(help_text):
    manual = Manual()
    synopsis = []
    for block in blocks(help_text):
        if block[0] == "usage":
            program, _, words = block[1].partition(" ")
            if synopsis:
                # Another program's help, whose options this one takes too.
                manual.enter("OPTIONS", f'"Options of {escaped(program)}"')
            else:
                synopsis = [f".B {escaped(program)}", escaped(words)]
        elif block[0] == "heading":
            _, title, text = block
            if title in SECTIONS:
                manual.enter(SECTIONS[title])
            else:
                manual.enter("OPTIONS", escaped(title))
            if text:
                manual.paragraph([text[0][:1].upper() + text[0][1:], *text[1:]])
        elif block[0] == "paragraph":
            manual.paragraph(block[1])
        else:
            manual.item(block[1], block[2])
    return '.SH "SYNOPSIS"\n' + "\n".join(synopsis) + "\n" + manual.roff()


def main():
    template, output, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    help_text = subprocess.run([*command, "--help"], check=True, capture_output=True, text=True).stdout
    with open(template, encoding="utf-8") as source:
        page = source.read()
    if page.count("@HELP@\n") != 1:
        sys.exit(f"{template}: no line @HELP@")
    with open(output, "w", encoding="utf-8") as written:
        written.write(page.replace("@HELP@\n", manual_of(help_text)))


if __name__ == "__main__":
    main()
