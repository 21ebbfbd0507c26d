#pragma once

#include "records/LibraryRecords.h"

#include <QList>
#include <QPair>
#include <QString>

struct TBibOptions
{
    bool BibLaTeX = false; // "journaltitle", "location", "date", "institution" for a thesis
    bool WithFile = false; // the paper's full-text file (when it has one) as a "file" field
    QString LibraryFolder; // where the files are, for WithFile
};

// The entry type a paper is written as: the type it was imported with while that still files it as its
// publication type, else the type's own ("article", "book", "incollection", "inproceedings", "phdthesis",
// "patent").
QString BibEntryType(const TPaperRecord &paper);

// The fields of a paper's entry in their stable order, decoded (Unicode, as the paper holds them): the
// columns' values first, then the extra fields the import kept. Name lists are "Last, First and ...".
QList<QPair<QString, QString>> BibFields(const TPaperRecord &paper, const TBibOptions &options);

// One entry, "@type{key,\n  field = {value},\n...}\n", in UTF-8-ready text: LaTeX specials escaped, the
// protected words and inner capitals of the title braced, pages with "--", the DOI without its resolver.
QString BibTeXEntry(const TPaperRecord &paper, const TBibOptions &options);

// Entries of the papers, one blank line between them.
QString BibTeXText(const TPaperRefs &papers, const TBibOptions &options);
