#!/usr/bin/env python3
"""Writes a realistic BibTeX file of N entries for the import benchmark: @string macros for journals,
month macros, "#" concatenation, LaTeX accents and dashes, case-protecting braces, math, corporate authors,
"von" particles, crossref'd proceedings papers, chapters, theses, reports and online entries.

    gen_bib.py N FILE
"""
import random
import sys

FIRST = ["Ivan", "Jörg", "Anne-Marie", "José", "Søren", "Łukasz", "Zoë", "Hans", "Marie", "Wei", "Yuki", "Ahmed",
         "Olga", "Pierre", "Chiara", "Björn", "Ana", "David", "Elena", "Kai"]
LAST = [r"M{\"u}ller", "Ivanov", r"Garc{\'\i}a", r"{\O}stergaard", r"Nov{\'a}k", "Smith", r"Schr{\"o}dinger",
        "Petrov", "Zhang", "Tanaka", r"Dvo{\v{r}}{\'a}k", r"Ko{\c{c}}", "Rossi", r"Andr{\'e}", "Nakamura", "Kim",
        r"Wei{\ss}", r"Jos{\'e}", "Brown", r"{\AA}str{\"o}m"]
VON = ["van der", "de", "von", "de la", "di"]
WORDS = ["thin", "films", "wear", "friction", "coatings", "graphene", "oxide", "nanostructured", "analysis", "model",
         "deposition", "plasma", "steel", "corrosion", "surface", "layers", "hardness", "residual", "stress", "growth"]
PROTECTED = ["{TiN}", "{DLC}", "{Raman}", "{X}-ray", "{DNA}", "{CVD}", "{PVD}", r"$\alpha$", r"{Si$_3$N$_4$}"]
JOURNALS = [("tsf", "Thin Solid Films"), ("wear", "Wear"), ("sct", "Surface and Coatings Technology"),
            ("carbon", "Carbon"), ("ti", "Tribology International"), ("actamat", "Acta Materialia")]
PUBLISHERS = ["Springer", "Elsevier", "Wiley-VCH", r"Cambridge University Press", "IEEE", "ACM"]
CITIES = ["Berlin", "Amsterdam", "Weinheim", "Cambridge", "New York", r"K{\o}benhavn"]
MONTHS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"]


def person(r):
    last = r.choice(LAST)
    if r.random() < 0.08:
        return "%s %s %s" % (r.choice(FIRST), r.choice(VON), last)
    if r.random() < 0.05:
        return "%s, Jr, %s" % (last, r.choice(FIRST))
    return "%s, %s" % (last, r.choice(FIRST))


def authors(r):
    names = [person(r) for _ in range(r.randint(1, 6))]
    if r.random() < 0.03:
        names.append("{The %s Consortium}" % r.choice(WORDS).capitalize())
    if r.random() < 0.03:
        names.append("others")
    return " and ".join(names)


def title(r):
    words = r.sample(WORDS, r.randint(4, 10))
    words.insert(r.randint(0, len(words)), r.choice(PROTECTED))
    text = " ".join(words)
    return text[0].upper() + text[1:]


def main():
    count, path = int(sys.argv[1]), sys.argv[2]
    r = random.Random(20261212)
    out = ["% Generated for the import benchmark.", ""]
    for macro, name in JOURNALS:
        out.append('@string{%s = "%s"}' % (macro, name))
    out.append('@preamble{"\\newcommand{\\noopsort}[1]{}"}')
    out.append("")
    proceedings = []
    for n in range(count):
        kind = r.random()
        year = r.randint(1970, 2026)
        key = "e%d" % n
        fields = [("author", "{%s}" % authors(r)), ("title", "{%s}" % title(r))]
        if kind < 0.70:
            entry = "article"
            macro, _ = r.choice(JOURNALS)
            fields.append(("journal", macro if r.random() < 0.7 else '%s # " Letters"' % macro))
            fields += [("year", str(year)), ("month", r.choice(MONTHS)), ("volume", "{%d}" % r.randint(1, 600)),
                       ("number", "{%d}" % r.randint(1, 24))]
            first = r.randint(1, 9000)
            fields.append(("pages", "{%d--%d}" % (first, first + r.randint(1, 30))))
            fields.append(("doi", "{10.%d/j.x.%d.%d}" % (r.randint(1000, 9999), year, n)))
        elif kind < 0.80:
            entry = "inproceedings"
            if proceedings and r.random() < 0.5:
                fields.append(("crossref", "{%s}" % r.choice(proceedings)))
            else:
                fields += [("booktitle", "{Proceedings of the %d{th} Conference on %s}" % (r.randint(2, 40), r.choice(WORDS).capitalize())),
                           ("address", "{%s}" % r.choice(CITIES)), ("year", str(year))]
            first = r.randint(1, 900)
            fields.append(("pages", "{%d--%d}" % (first, first + 8)))
        elif kind < 0.85:
            entry = "proceedings"
            key = "proc%d" % n
            proceedings.append(key)
            fields = [("editor", "{%s}" % authors(r)),
                      ("title", "{Proceedings of the %s Workshop}" % r.choice(WORDS).capitalize()),
                      ("publisher", "{%s}" % r.choice(PUBLISHERS)), ("address", "{%s}" % r.choice(CITIES)),
                      ("year", str(year))]
        elif kind < 0.90:
            entry = "incollection"
            fields += [("booktitle", "{Handbook of %s}" % r.choice(WORDS).capitalize()),
                       ("publisher", "{%s}" % r.choice(PUBLISHERS)), ("editor", "{%s}" % authors(r)),
                       ("year", str(year)), ("pages", "{%d--%d}" % (10, 40))]
        elif kind < 0.93:
            entry = "phdthesis"
            fields += [("school", r"{Technische Universit{\"a}t M{\"u}nchen}"), ("year", str(year))]
        elif kind < 0.96:
            entry = "techreport"
            fields += [("institution", "{NASA}"), ("number", "{TR-%d}" % n), ("year", str(year))]
        else:
            entry = "online"
            fields += [("url", "{https://example.org/item\\_%d}" % n), ("urldate", "{%d-03-01}" % year)]
        if r.random() < 0.3:
            fields.append(("abstract", "{We measured %s at 300~K \\& 50\\%% humidity --- a %s study.}"
                           % (r.choice(WORDS), r.choice(WORDS))))
        if r.random() < 0.4:
            fields.append(("keywords", "{%s}" % ", ".join(r.sample(WORDS, 3))))
        body = ",\n".join("  %s = %s" % field for field in fields)
        out.append("@%s{%s,\n%s\n}\n" % (entry, key, body))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
