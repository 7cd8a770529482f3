#!/usr/bin/env python3
"""Turns translations.tsv into the C++ source of the compiled-in translation tables.

Usage: generate_translation_table.py <translations.tsv> <output.cpp>

Fails (exit status 1, with the line number) on a malformed row, an unknown escape or a repeated key, so a
broken data file never builds.
"""
import sys

ESCAPES = {"n": "\n", "t": "\t", "\\": "\\"}


def unescape(field, line_number):
    out = []
    i = 0
    while i < len(field):
        c = field[i]
        if c == "\\":
            if i + 1 >= len(field) or field[i + 1] not in ESCAPES:
                raise ValueError(f"line {line_number}: unknown escape in {field!r}")
            out.append(ESCAPES[field[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def cpp_literal(text):
    data = text.encode("utf-8")
    out = ['"']
    for byte in data:
        if byte == 0x22:
            out.append('\\"')
        elif byte == 0x5C:
            out.append("\\\\")
        elif byte == 0x0A:
            out.append("\\n")
        elif byte == 0x09:
            out.append("\\t")
        elif byte == 0x3F:
            out.append("?")
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        else:
            out.append(f"\\{byte:03o}")
    out.append('"')
    return "".join(out) + "sv"


def sort_key(text):
    data = text.encode("utf-8")
    return (len(data), data)


def read_rows(path):
    translations = {}
    plurals = {}
    with open(path, encoding="utf-8") as source:
        for line_number, raw in enumerate(source, start=1):
            line = raw.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = [unescape(f, line_number) for f in line.split("\t")]
            kind = fields[0]
            if kind == "T" and len(fields) == 4:
                table, key, texts = translations, fields[1], fields[2:]
            elif kind == "P" and len(fields) == 6:
                table, key, texts = plurals, fields[1], fields[2:]
            else:
                raise ValueError(f"line {line_number}: expected T with 3 texts or P with 5 texts")
            if key in table:
                raise ValueError(f"line {line_number}: repeated key {key!r}")
            if key == "" or any(text == "" for text in texts):
                raise ValueError(f"line {line_number}: empty key or translation")
            table[key] = texts
    return translations, plurals


def render(translations, plurals):
    lines = [
        "// Generated from src/settings/translations.tsv by generate_translation_table.py. Do not edit.",
        '#include "settings/translation_table.h"',
        "",
        "#include <array>",
        "",
        "namespace brelin {",
        "namespace {",
        "using namespace std::string_view_literals;",
        "",
        f"constexpr std::array<TranslationRow, {len(translations)}> kTranslationRows{{{{",
    ]
    for key in sorted(translations, key=sort_key):
        spanish, galician = translations[key]
        lines.append(f"    {{{cpp_literal(key)}, {cpp_literal(spanish)}, {cpp_literal(galician)}}},")
    lines.append("}};")
    lines.append("")
    lines.append(f"constexpr std::array<PluralRow, {len(plurals)}> kPluralRows{{{{")
    for key in sorted(plurals, key=sort_key):
        texts = ", ".join(cpp_literal(t) for t in plurals[key])
        lines.append(f"    {{{cpp_literal(key)}, {texts}}},")
    lines.append("}};")
    lines += [
        "",
        "}  // namespace",
        "",
        "std::span<const TranslationRow> translation_rows() noexcept { return kTranslationRows; }",
        "",
        "std::span<const PluralRow> plural_rows() noexcept { return kPluralRows; }",
        "",
        "}  // namespace brelin",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        translations, plurals = read_rows(argv[1])
    except ValueError as error:
        print(f"{argv[1]}: {error}", file=sys.stderr)
        return 1
    text = render(translations, plurals)
    try:
        with open(argv[2], encoding="utf-8") as existing:
            if existing.read() == text:
                return 0
    except FileNotFoundError:
        pass
    with open(argv[2], "w", encoding="utf-8") as output:
        output.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
