#pragma once

#include "RISImporter.h"

#include <QString>
#include <QStringList>

class TdmMain;

// One citation file taken into the library, as "Add from file" does: its records are imported (RIS, tagged
// text, MEDLINE and field-tagged files alike, told apart by their content), then the first companion beside it
// (the same name with ".pdf", ".djvu" or ".chm") is copied to the library place of the last imported paper,
// which is then marked local. The companion itself stays where it is; one that cannot be copied leaves the
// paper not local. JID and PID receive the container and paper of the last imported record. Raises
// EVarnelError when the citation file cannot be read. The caller reports the outcome (ReportImport).
// progress: see TRISImporter::SetProgress.
TRISImporter::TOutcome ImportCitationFile(TdmMain &dm, const QString &fileName, const QString &libraryFolder,
    int &JID, int &PID, const TRISImporter::TProgress &progress = {});

// The same for citation text that has no file (standard input, the clipboard): no companion is looked for.
TRISImporter::TOutcome ImportCitationLines(
    TdmMain &dm, const QStringList &lines, int &JID, int &PID, const TRISImporter::TProgress &progress = {});

// The companion full-text file of a citation file, or an empty text when there is none.
QString CompanionFile(const QString &citationFileName);
