/*
 * Writes papers out as RIS files, and copies their full-text files, into a folder. Each export
 * walks its list, skips null entries and writes one file per paper through WriteRIS, which fills
 * RIS lines and saves them joined with CRLF. Progress is counted over non-null papers only, so
 * done reaches total on the last call. ExportAllRIS does not take a list: it has the data module
 * prepare every paper, then reads them back before writing.
 */
#include "Exports.h"

#include "RISWriter.h"
#include "TextFiles.h"
#include "library/DataModule.h"
#include "shell/FileUtils.h"
#include "shell/PaperFiles.h"
#include "shell/TextUtils.h"

namespace {

// noDate is handed to PutToRIS unchanged; the file is written in one piece once all lines are
// built.
void WriteRIS(const TPaperRecord &paper, bool noDate, const QString &fileName)
{
    QStringList lines;
    PutToRIS(paper, noDate, lines);
    SaveTextFile(fileName, LinesWithCRLF(lines));
}

// The RIS file of a chosen paper: no date added, named by its export name.
void WriteExportRIS(const TPaperRecord &paper, const QString &folder)
{
    WriteRIS(paper, true, IncludeTrailingDelimiter(folder) + MakeExportFileName(paper) + QStringLiteral(".ris"));
}

// Only non-null entries count, which matches the number of progress calls the export loops make.
int Count(const TPaperRefs &papers)
{
    return int(std::count_if(papers.begin(), papers.end(), [](const TPaperRecord *paper) { return paper != nullptr; }));
}

} // namespace

void ExportRISFiles(const TPaperRefs &papers, const QString &folder, const TProgress &progress)
{
    const int total = Count(papers);
    int done = 0;
    // A null entry is skipped before done is advanced, so it never shows in the progress.
    for (TPaperRecord *paper : papers) {
        if (!paper)
            continue;
        WriteExportRIS(*paper, folder);
        if (progress)
            progress(++done, total);
    }
}

void ExportPaperFiles(const TPaperRefs &papers, const QString &libraryFolder, const QString &folder, bool withRIS,
    TUserPrompts &prompts, const TProgress &progress)
{
    const int total = Count(papers);
    int done = 0;
    for (TPaperRecord *paper : papers) {
        if (!paper)
            continue;
        // Only a local paper has a file to copy; with withRIS a paper without one still gets its
        // RIS file.
        if (paper->Local)
            CopyPaperFileTo(*paper, libraryFolder, folder, prompts);
        if (withRIS)
            WriteExportRIS(*paper, folder);
        if (progress)
            progress(++done, total);
    }
}

int ExportAllRIS(TdmMain &dm, const QString &folder, const TProgress &progress)
{
    TPapers papers;
    // The full list is prepared first; GetPapers then reads what was prepared.
    dm.PrepareAllPaperList();
    dm.GetPapers(papers);
    const int total = int(papers.size());
    int done = 0;
    for (const auto &paper : papers) {
        // The stored name is the paper's own: two papers of one journal and title never overwrite each other.
        const QString name = paper->FileName.isEmpty() ? PaperFileName(*paper) : paper->FileName;
        WriteRIS(*paper, false, IncludeTrailingDelimiter(folder) + name + QStringLiteral(".ris"));
        ++done;
        if (progress)
            progress(done, total);
    }
    // Every paper is written, so once the loop ends done equals papers.size().
    return done;
}
