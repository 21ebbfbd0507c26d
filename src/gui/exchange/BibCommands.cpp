// The main window's BibTeX and CSL-JSON commands: exports, citation keys on the clipboard, new keys, and .bib
// files kept current with a group or the whole library.

#include "exchange/BibFiles.h"
#include "exchange/CslJson.h"
#include "library/DataModule.h"
#include "mainwindow/MainWindow.h"
#include "shell/Config.h"
#include "shell/Options.h"
#include "shell/UserPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QTreeView>

namespace {

// The text before the parentheses is what the file dialog lists as the file type, and the pattern
// limits which files it shows.
const QString BibFilter = QStringLiteral("BibTeX (*.bib)");
const QString CslJsonFilter = QStringLiteral("CSL-JSON (*.json)");

// Appends the suffix only when the chosen name has none, so "refs" becomes "refs.bib" while
// "refs.txt" is kept as typed. The suffix must carry its leading dot.
QString WithSuffix(const QString &fileName, const QString &suffix)
{
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + suffix : fileName;
}

// The options are read again on every call, so a change to them takes effect on the next export or
// rewrite without any reload.
TBibOptions BibOptionsOf(TConfig &config)
{
    return BibOptionsOf(config.GetOptions<TOtherOptions>(), config.LibraryFolder());
}

} // namespace

// Nothing opens when no paper is checked. The BibTeX export starts in the same remembered folder
// as the RIS export, and it stores that folder again only after the file was written.
void TfrmMain::ExportBib()
{
    const TPaperRefs papers = CheckedPapers();
    if (papers.empty())
        return;
    TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    const QString file = FPrompts.SaveFileName(
        QStringLiteral("Export BibTeX"), paths.LastSaveRISFolder(), QStringLiteral("references.bib"), BibFilter);
    if (file.isEmpty())
        return;
    try {
        // The text is built in full before the file is saved, so a failure while building it
        // leaves any existing file untouched.
        SaveBibFile(WithSuffix(file, QStringLiteral(".bib")), BibTeXText(papers, BibOptionsOf(FConfig)));
        // The folder is stored with a trailing slash, the same form the other remembered folders
        // use.
        paths.SetLastSaveRISFolder(QFileInfo(file).absolutePath() + u'/');
        FStatus->setText(QStringLiteral("%1 papers were exported").arg(papers.size()));
    } catch (const EVarnelError &error) {
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError);
    }
}

// This follows ExportBib step for step, but the CSL-JSON text is built from the papers alone and
// takes no bib options.
void TfrmMain::ExportCslJson()
{
    const TPaperRefs papers = CheckedPapers();
    if (papers.empty())
        return;
    TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    const QString file = FPrompts.SaveFileName(
        QStringLiteral("Export CSL-JSON"), paths.LastSaveRISFolder(), QStringLiteral("references.json"), CslJsonFilter);
    if (file.isEmpty())
        return;
    try {
        SaveBibFile(WithSuffix(file, QStringLiteral(".json")), CslJsonText(papers));
        paths.SetLastSaveRISFolder(QFileInfo(file).absolutePath() + u'/');
        FStatus->setText(QStringLiteral("%1 papers were exported").arg(papers.size()));
    } catch (const EVarnelError &error) {
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError);
    }
}

// A group id of 0 means no group can be exported, so the method returns before any dialog opens.
// The group record supplies only the default file name, and "group.bib" is used when the current
// node has no record. The binding passed to BoundBibText has an empty title and path, unlike the
// one BindGroupBib builds.
void TfrmMain::ExportGroupBib()
{
    const int gid = SelectedGroupForWord();
    if (gid == 0)
        return;
    const TGroupRecord *group = FGroups.Record(FGroupsView->currentIndex());
    TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    const QString file = FPrompts.SaveFileName(QStringLiteral("Export BibTeX"), paths.LastSaveRISFolder(),
        (group ? group->Title : QStringLiteral("group")) + QStringLiteral(".bib"), BibFilter);
    if (file.isEmpty())
        return;
    try {
        SaveBibFile(WithSuffix(file, QStringLiteral(".bib")),
            BoundBibText(FDm, TBibBinding {gid, QString(), QString()}, BibOptionsOf(FConfig)));
        paths.SetLastSaveRISFolder(QFileInfo(file).absolutePath() + u'/');
    } catch (const EVarnelError &error) {
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError);
    }
}

// A TBibBinding with group id 0 covers the whole library, as it does in BindLibraryBib. The start
// folder is LastSaveAllFolder, which is kept apart from the folder the paper exports use.
void TfrmMain::ExportLibraryBib()
{
    TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    const QString file = FPrompts.SaveFileName(
        QStringLiteral("Export BibTeX"), paths.LastSaveAllFolder(), QStringLiteral("library.bib"), BibFilter);
    if (file.isEmpty())
        return;
    try {
        SaveBibFile(WithSuffix(file, QStringLiteral(".bib")),
            BoundBibText(FDm, TBibBinding {0, QString(), QString()}, BibOptionsOf(FConfig)));
        paths.SetLastSaveAllFolder(QFileInfo(file).absolutePath() + u'/');
    } catch (const EVarnelError &error) {
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError);
    }
}

// Papers without a key are skipped, and if none has one the clipboard is left as it was. For
// example, keys "a" and "b" give "a,b", or "\cite{a,b}" when CopyKeyAsCite is set.
void TfrmMain::CopyCiteKeys()
{
    QStringList keys;
    for (const TPaperRecord *paper : CheckedPapers())
        if (!paper->CiteKey.isEmpty())
            keys << paper->CiteKey;
    if (keys.isEmpty())
        return;
    const QString joined = keys.join(u',');
    QApplication::clipboard()->setText(FConfig.GetOptions<TOtherOptions>().CopyKeyAsCite()
            ? QStringLiteral("\\cite{%1}").arg(joined)
            : joined);
}

void TfrmMain::CopyBibTeX()
{
    const TPaperRefs papers = CheckedPapers();
    if (!papers.empty())
        QApplication::clipboard()->setText(BibTeXText(papers, BibOptionsOf(FConfig)));
}

// The question shows both the count and the pattern. A "no" answer, or an empty check list, leaves
// every key unchanged.
void TfrmMain::RegenerateCiteKeys()
{
    const TPaperRefs papers = CheckedPapers();
    if (papers.empty()
        || !FPrompts.Ask(QStringLiteral("Give %1 papers new citation keys from the pattern \"%2\"? Documents that cite "
                                        "their present keys will no longer find them.")
                             .arg(papers.size())
                             .arg(FDm.CiteKeyPattern()),
            QStringLiteral("Citation keys")))
        return;
    QList<int> ids;
    for (const TPaperRecord *paper : papers)
        ids << paper->ID;
    // The keys must be regenerated before the loop below runs, or the loop would read the old keys
    // back.
    FDm.RegenerateCiteKeys(ids);
    // The listed copies take their new keys.
    for (TPaperRecord *paper : papers) {
        // PreparePaper and GetPapers read the stored record back one paper at a time. Its key is
        // then copied into the record the list shows, so the list shows the new key without a
        // reload.
        FDm.PreparePaper(paper->ID);
        TPapers stored;
        FDm.GetPapers(stored);
        // When nothing comes back, the listed copy keeps its old key.
        if (!stored.empty())
            paper->CiteKey = stored.front()->CiteKey;
    }
    // Repainting is enough, because the rows themselves did not change.
    if (QTreeView *list = ActivePaperList())
        list->viewport()->update();
}

// The group's existing bound file is offered first, and otherwise the file is named after the
// group's title.
void TfrmMain::BindGroupBib()
{
    const int gid = SelectedGroupForWord();
    if (gid == 0)
        return;
    TGroupRecord *group = FGroups.Record(FGroupsView->currentIndex());
    const QString file = FPrompts.SaveFileName(QStringLiteral("Keep a .bib file current"),
        FConfig.GetOptions<TPathOptions>().LastSaveRISFolder(),
        group->BibFile.isEmpty() ? group->Title + QStringLiteral(".bib") : group->BibFile, BibFilter);
    if (file.isEmpty())
        return;
    // The suffix is added before the path is made absolute. The stored binding and the group
    // record then hold the same full name as the file that is written.
    const QString path = QFileInfo(WithSuffix(file, QStringLiteral(".bib"))).absoluteFilePath();
    // The binding is registered before the first write, and it stays in place even when that write
    // fails.
    BindBibFile(FDm, FConfig.GetOptions<TOtherOptions>(), gid, path);
    group->BibFile = path;
    FGroupsView->viewport()->update();
    try {
        // The file is written at once, so it exists before the library next changes.
        SaveBibFile(path, BoundBibText(FDm, TBibBinding {gid, group->Title, path}, BibOptionsOf(FConfig)));
    } catch (const EVarnelError &error) {
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError);
    }
}

void TfrmMain::UnbindGroupBib()
{
    const int gid = SelectedGroupForWord();
    if (gid == 0)
        return;
    // An empty path removes the binding, as the "stop keeping" answer in BindLibraryBib shows.
    BindBibFile(FDm, FConfig.GetOptions<TOtherOptions>(), gid, QString());
    if (TGroupRecord *group = FGroups.Record(FGroupsView->currentIndex()))
        group->BibFile.clear();
    FGroupsView->viewport()->update();
}

// When a file is already bound, "Yes" unbinds it and returns, "Cancel" does nothing, and "No"
// falls through to choose another file. With no file bound, the file dialog opens at once.
void TfrmMain::BindLibraryBib()
{
    TOtherOptions &options = FConfig.GetOptions<TOtherOptions>();
    if (const QString bound = options.LibraryBibFile(); !bound.isEmpty()) {
        const TPromptAnswer answer = FPrompts.AskYesNoCancel(
            QStringLiteral("The library is kept current in \"%1\". Stop keeping it (Yes) or choose another file (No)?")
                .arg(bound),
            QStringLiteral("Bound .bib file"));
        if (answer == TPromptAnswer::paCancel)
            return;
        if (answer == TPromptAnswer::paYes) {
            BindBibFile(FDm, options, 0, QString());
            return;
        }
    }
    const QString file = FPrompts.SaveFileName(QStringLiteral("Keep a .bib file current"),
        FConfig.GetOptions<TPathOptions>().LastSaveAllFolder(), QStringLiteral("library.bib"), BibFilter);
    if (file.isEmpty())
        return;
    const QString path = QFileInfo(WithSuffix(file, QStringLiteral(".bib"))).absoluteFilePath();
    BindBibFile(FDm, options, 0, path);
    try {
        SaveBibFile(path, BoundBibText(FDm, TBibBinding {0, QString(), path}, BibOptionsOf(FConfig)));
    } catch (const EVarnelError &error) {
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError);
    }
}

// Called every moment: once the library has stopped changing (an import in progress is waited out), the bound
// files are written where their text changed.
void TfrmMain::KeepBoundFilesCurrent()
{
    // While no library is open, both counters are left as they were.
    if (!FDm.Connected())
        return;
    const quint64 changes = FDm.ChangeCount();
    // Take a count that reaches 5 while the seen counter is 4. The first tick only records 5. The
    // next tick, still at 5, writes the files and sets the written counter to 5. Later ticks
    // return until the count moves again.
    if (changes != FBibChangesSeen) {
        FBibChangesSeen = changes;
        return;
    }
    if (changes == FBibChangesWritten)
        return;
    FBibChangesWritten = changes;
    QStringList failures;
    const QStringList written = RewriteBoundBibFiles(
        FDm, FConfig.GetOptions<TOtherOptions>(), FConfig.LibraryFolder(), &failures);
    if (!written.isEmpty())
        FStatus->setText(QStringLiteral("Rewritten: %1").arg(written.join(QStringLiteral(", "))));
    // Any failure is reported after the list of rewritten files, so it takes the status line.
    if (!failures.isEmpty())
        FStatus->setText(QStringLiteral("A bound .bib file was not rewritten: %1").arg(failures.join(u' ')));
}
