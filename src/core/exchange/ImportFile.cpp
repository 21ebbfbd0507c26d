/*
 * Imports citation text into the library through TRISImporter and, for a file, attaches a
 * full-text file found beside it. Both entry points go through ImportLines, which sets the
 * progress callback and the source folder before Parse runs. The folder is the working directory
 * for bare lines and the file's own folder for a file. After a file import, the companion is
 * copied to the library path of the paper that PID names, and that paper is marked local.
 */
#include "ImportFile.h"

#include "TextFiles.h"
#include "library/DataModule.h"
#include "shell/FileUtils.h"
#include "shell/PaperFiles.h"

#include <QDir>
#include <QFileInfo>

QString CompanionFile(const QString &citationFileName)
{
    const QFileInfo info(citationFileName);
    // Only the last suffix is removed: "refs/a.b.ris" gives "refs/a.b", so "refs/a.b.pdf" is
    // looked for. A name with no suffix keeps its whole path.
    const QString base = info.suffix().isEmpty() ? info.filePath() : info.filePath().chopped(info.suffix().size() + 1);
    // Tried in this order; the first existing file wins.
    for (const char *extension : {".pdf", ".djvu", ".chm"}) {
        const QString candidate = base + QLatin1String(extension);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

namespace {

TRISImporter::TOutcome ImportLines(TdmMain &dm, const QStringList &lines, const QString &folder, int &JID, int &PID,
    const TRISImporter::TProgress &progress)
{
    // Progress and source folder are set on the importer before Parse is called.
    TRISImporter importer(dm);
    importer.SetProgress(progress);
    importer.SetSourceFolder(folder);
    return importer.Parse(lines, false, JID, PID);
}

} // namespace

TRISImporter::TOutcome ImportCitationLines(
    TdmMain &dm, const QStringList &lines, int &JID, int &PID, const TRISImporter::TProgress &progress)
{
    // Text with no file takes the working directory as its source folder.
    return ImportLines(dm, lines, QDir::currentPath(), JID, PID, progress);
}

TRISImporter::TOutcome ImportCitationFile(TdmMain &dm, const QString &fileName, const QString &libraryFolder,
    int &JID, int &PID, const TRISImporter::TProgress &progress)
{
    const TRISImporter::TOutcome outcome
        = ImportLines(dm, ReadTextLines(fileName), QFileInfo(fileName).absolutePath(), JID, PID, progress);
    const QString companion = CompanionFile(fileName);
    // PID still names an earlier file's paper when this file stored nothing: its companion is no one's then.
    if (companion.isEmpty() || outcome.Stored == 0 || PID == 0)
        return outcome;
    // The paper is fetched by ID; an empty result leaves nothing to attach it to.
    dm.PreparePaper(PID);
    TPapers papers;
    dm.GetPapers(papers);
    if (papers.empty())
        return outcome;
    TPaperRecord &paper = *papers.front();
    // Stored at the paper's place under its recorded extension (".pdf" when it has none), whatever the
    // companion's own.
    const QString target = PaperPath(libraryFolder, paper);
    ForceFolder(QString(), QFileInfo(target).absolutePath());
    // An empty return from ReplaceFileWithCopy is taken as success, and the paper is marked local
    // only when the target file also exists afterwards.
    if (ReplaceFileWithCopy(companion, target).isEmpty() && QFileInfo(target).isFile())
        dm.SetLocal(paper.ID, true);
    return outcome;
}
