#pragma once

#include <QString>

// The identifiers of a paper as texts carry them: a PDF's first pages and metadata, a clipboard, a field a user
// typed. Readers are forgiving (resolver addresses, "doi:" and "arXiv:" labels, line breaks inside a DOI, hyphens
// and blanks inside an ISBN); what they return is exact (the bare DOI, the arXiv identifier without its version,
// the ISBN's digits once their check digit holds).
struct TIdentifiers
{
    QString Doi; // "10.1016/j.tsf.2012.01.001"
    QString Arxiv; // "2101.00001", "hep-th/9901001"
    QString ArxivVersion; // "v2", empty when none was given
    QString Isbn; // "9780306406157" or "0306406152"

    bool Empty() const { return Doi.isEmpty() && Arxiv.isEmpty() && Isbn.isEmpty(); }
};

// The first DOI of a text. A DOI broken at the end of a line after "-", ".", "/" or "_" goes on on the next one;
// a closing period, comma, semicolon or unmatched bracket is the sentence's.
QString FindDoiInText(const QString &text);

// An arXiv identifier: new style "YYMM.NNNNN" (four digits after the point before 2015) and old style
// "archive/YYMMNNN", with or without "arXiv:", in an abstract or PDF address, with a version; false when the text
// holds none.
bool FindArxivInText(const QString &text, QString &id, QString *version = nullptr);

// The digits of an ISBN-10 or ISBN-13 ("X" as the ISBN-10 check) written with hyphens or blanks, when its check
// digit holds; empty otherwise.
QString NormalizedIsbn(const QString &text);
// The first ISBN of a text whose check digit holds (labelled "ISBN", "ISBN-13:", or 978/979 numbers).
QString FindIsbnInText(const QString &text);

// All three, each the first of its kind in the text.
TIdentifiers FindIdentifiers(const QString &text);
