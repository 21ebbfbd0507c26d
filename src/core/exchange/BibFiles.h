#pragma once

#include "BibTeXWriter.h"

#include <QList>
#include <QString>
#include <QStringList>

class TdmMain;
class TOtherOptions;

// .bib files bound to the library or to a group: rewritten whenever their papers change, so a LaTeX document
// always builds with the library as it is.
struct TBibBinding
{
    int GroupID = 0; // 0: the whole library
    QString Title; // the group's, or "Library"
    QString File;
};

// The .bib options the settings give ([Options] BibLaTeX, BibFileField), files found in libraryFolder.
TBibOptions BibOptionsOf(const TOtherOptions &options, const QString &libraryFolder);

// The bindings: the whole library's ([Options] LibraryBibFile) and each bound group's.
QList<TBibBinding> BibBindings(TdmMain &dm, const TOtherOptions &options);

// Binds (file given) or unbinds (file empty) the library (groupId 0) or a group.
void BindBibFile(TdmMain &dm, TOtherOptions &options, int groupId, const QString &file);

// The text of a binding's file: its papers (the library's by ID, a group's in group order).
QString BoundBibText(TdmMain &dm, const TBibBinding &binding, const TBibOptions &options);

// Writes each bound file whose text differs from what the file holds, atomically (a temporary file renamed
// over it). Returns what was written; a file that cannot be written is named in failures.
QStringList RewriteBoundBibFiles(TdmMain &dm, const TOtherOptions &options, const QString &libraryFolder,
    QStringList *failures = nullptr);

// Writes text to a .bib file in UTF-8 (no byte-order mark, which BibTeX would read as text) atomically.
// Raises EVarnelError with the reason.
void SaveBibFile(const QString &fileName, const QString &text);
