#pragma once

#include "CitationRecords.h"
#include "records/LibraryRecords.h"

#include <QString>

#include <functional>

// BibTeX and BibLaTeX entries as citation records for the importer (RIS tags, plus the tags of ExtraTag).
//
// Types: @article (and any type not known) as a journal article; @book, @proceedings, @collection, @booklet
// as books; @inbook, @incollection as chapters; @inproceedings, @conference as conference papers; the theses;
// @patent; @techreport, @report, @misc, @online, @unpublished, @manual filed under their institution,
// publisher or "howpublished" text. Fields of a "crossref" or "xdata" entry are inherited (a parent's title as
// its chapter's or paper's "booktitle"). Every field is decoded from LaTeX (LatexText.h); names are split by
// BibTeX's rules. What the library has no column for travels in the record's ExtraTag::Extra field. A "file"
// field (the common managers' "description:path:type;..." forms, a path alone) that names an existing file,
// relative to folder when it is not absolute, gives ExtraTag::File. An entry that could not be read is handed
// over as a record with its line and ExtraTag::Error.
void ReadBibTeXRecords(
    const QString &text, const QString &folder, const std::function<void(TCitationRecord &&)> &handle);

// One BibTeX name ("von Last, Jr, First", "First von Last", "{Corporate Name}"), decoded.
TAuthorRecord ParseBibName(const QString &name);

// The publication type (TPaperRecord::PType) an entry type is filed as.
QChar BibPaperType(const QString &entryType);
