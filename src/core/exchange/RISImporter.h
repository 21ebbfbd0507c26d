#pragma once

#include "records/LibraryRecords.h"
#include "shell/VarnelError.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

class TdmMain;
class TUserPrompts;
struct TCitationRecord;

// An import the user stopped: its whole input was left out.
class EImportStopped : public EVarnelError
{
public:
    EImportStopped()
        : EVarnelError(QStringLiteral("The import was stopped: nothing of it was stored."))
    { }
};

// Turns citation records (RIS, tagged text, MEDLINE, field-tagged; see CitationRecords.h) into papers of the
// library. A record that names a paper already stored (by DOI, or by journal, title, year and first author)
// completes that paper rather than adding another; a record that cannot be read is skipped with its reason,
// and the next one is read.
class TRISImporter
{
public:
    struct TOutcome
    {
        int Records = 0; // records found in the input
        int Stored = 0; // papers added or updated, each paper once
        int Added = 0;
        int Updated = 0; // records that completed a paper already in the library
        int Merged = 0; // records that completed a paper an earlier record of the same input added
        int Failed = 0;
        QStringList Skipped; // one line per record skipped: which record and why
        QSet<int> Papers; // the papers stored, by ID

        TOutcome &operator+=(const TOutcome &other);
    };

    explicit TRISImporter(TdmMain &DataModule);

    // Imports every record of Input in one transaction, a savepoint per record. JID and PID receive the
    // container and paper IDs of the last record that got that far (unchanged when none did). IgnoreDate: a
    // record without a date added gets none, rather than today.
    // The input's format is told by its content: RIS, tagged text, MEDLINE, field-tagged text, BibTeX or CSL-JSON.
    TOutcome Parse(const QStringList &Input, bool IgnoreDate, int &JID, int &PID);
    TOutcome Parse(const QStringList &Input, bool IgnoreDate);

    // The folder a BibTeX "file" field's relative paths start from: the imported file's.
    void SetSourceFolder(const QString &folder) { FSourceFolder = folder; }

    // The records are the library's own backup: each becomes a new paper (papers the library held twice are
    // restored twice), at the place its "L1" line names (a folder, file name and extension inside the library
    // folder), in the container of its exact title.
    void SetRestoring(bool restoring) { FRestoring = restoring; }

    // Told before each record: the line it starts on and the input's lines. Returning false stops the import,
    // which then stores nothing of its input and raises EImportStopped.
    using TProgress = std::function<bool(qsizetype line, qsizetype lines)>;
    void SetProgress(TProgress progress) { FProgress = std::move(progress); }

    // The clock that dates records without a date added; tests set a fixed one.
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

private:
    enum class TAction { taAdded, taUpdated, taMerged, taIgnored };
    TAction ParseRecord(const TCitationRecord &record, bool IgnoreDate, int &JID, int &PID);
    void ResolveContainer(TPaperRecord &paper, TJournalRecord &journal);
    TAction StorePaper(TPaperRecord &paper, bool titleMade);
    int FindStoredPaper(const TPaperRecord &paper, bool titleMade);

    TdmMain &DM;
    std::function<QDateTime()> FClock;
    TProgress FProgress;
    QString FSourceFolder;
    bool FRestoring = false;
    QHash<QString, int> FJournalIds; // containers by JournalKey (by exact title when restoring)
    QHash<int, PJournalRecord> FJournals; // the stored containers met during this input
    QSet<int> FAddedHere; // papers this input added
    QSet<int> FStoredHere; // papers this input added or updated
};

// What an import did, for the user: a line of counts and, when records were skipped, the list of them.
struct TImportReport
{
    QString Text;
    QString Details;
};
TImportReport ImportReport(const TRISImporter::TOutcome &outcome);

// Shows the import's report in one box: always for a file or a text of several records, else only when a
// record was skipped.
void ReportImport(TUserPrompts &prompts, const TRISImporter::TOutcome &outcome, bool always,
    const QString &caption = QStringLiteral("Import"));
