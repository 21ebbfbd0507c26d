#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The syntax of BibTeX and BibLaTeX files, before any field is given a meaning.
//
// As the files are written: text outside entries is a comment; "@comment" and "@preamble" are read past;
// "@string" defines a macro (names without letter case; the month macros "jan"..."dec" are known); a value is
// a "{...}" group, a "\"...\"" text, a number or a macro, joined with "#"; entries are delimited by braces or
// parentheses; type and field names are read without letter case; a field given twice keeps its first value.
// An entry that breaks the syntax is left out with its line and reason, and reading goes on at the next line
// that begins with "@".

struct TBibField
{
    QString Name; // lower case
    QString Value; // macros expanded and parts joined; still LaTeX
};

struct TBibEntry
{
    QString Type; // lower case: "article", "inproceedings"
    QString Key;
    int Line = 0; // of its "@", from 1
    QList<TBibField> Fields; // in file order

    // The value of the field (lower-case name), or an empty text.
    QString Value(const QString &name) const;
    bool Has(const QString &name) const;
};

struct TBibProblem
{
    int Line = 0;
    QString Key; // empty when the entry's key was not reached
    QString Message;
};

struct TBibFile
{
    QList<TBibEntry> Entries;
    QList<TBibProblem> Problems;
    QStringList Preambles;
};

TBibFile ParseBibTeX(const QString &text);

// Whether a citation text is BibTeX: an "@type{" or "@type(" line comes before any RIS, tagged-text or
// MEDLINE line.
bool LooksLikeBibTeX(const QStringList &lines);

// The names of a BibTeX name list ("A and B and others"), split at "and" outside braces.
QStringList SplitBibNames(const QString &names);
