// The main window's ways of bringing papers and their files in (from the web, from citation files, a file
// attached, PDF addresses queued, a later start's hand-over) and of reading them.

#include "editors/PaperEditor.h"
#include "exchange/ImportFile.h"
#include "exchange/PdfPapers.h"
#include "library/DataModule.h"
#include "mainwindow/BackgroundWork.h"
#include "mainwindow/InfoPopup.h"
#include "mainwindow/MainWindow.h"
#include "shell/Config.h"
#include "shell/IniFile.h"
#include "shell/Options.h"
#include "shell/PaperFiles.h"
#include "shell/UserPrompts.h"
#include "shell/VarnelError.h"
#include "viewer/PdfViewer.h"
#include "web/AddPaperFromWeb.h"
#include "web/DownloadManagerThread.h"
#include "web/WebParser.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeView>
#include <QUrl>


QString TfrmMain::ProposedAddress(const QString &clipboardText)
{
    return clipboardText.contains(QLatin1String("http://")) ? clipboardText : QString();
}

void TfrmMain::ImportFromWeb()
{
    const QString url = FPrompts.InputText(
        QStringLiteral("New paper"), QStringLiteral("URL"), ProposedAddress(QApplication::clipboard()->text()));
    // An empty or cancelled input adds nothing; the address is trimmed before use.
    if (!url.trimmed().isEmpty())
        AddPaperFromWeb(url.trimmed(), true);
}

void TfrmMain::ImportFromFiles()
{
    TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    const QStringList files = FPrompts.OpenFileNames(QStringLiteral("Open"), paths.LastOpenRISFolder(),
        QStringLiteral("All formats (ris enw nbib bib json) (*.ris *.nbib *.enw *.bib *.json);;Reference Manager "
                       "(*.ris);;EndNote (*.enw);;NBIB (*.nbib);;BibTeX and BibLaTeX (*.bib);;CSL-JSON (*.json)"));
    if (files.isEmpty())
        return;
    // Both start at 0, the importers fill them, and they then choose the journal and paper
    // selected below.
    int jid = 0, pid = 0;
    TRISImporter::TOutcome outcome;
    // The result is not checked: on failure the message has been shown, and the views still reload
    // to show files imported before the error.
    ImportInBackground(files, {}, outcome, jid, pid);
    // Sets the status progress to complete after the work ends.
    StatusProgress()(1, 1);
    FStatus->setText(QStringLiteral("%1 papers were imported").arg(outcome.Stored));
    // The folder of the last chosen file is kept for the next import.
    paths.SetLastOpenRISFolder(QFileInfo(files.last()).absolutePath() + u'/');
    FPages->setCurrentIndex(pgJournals);
    ReloadLibraryViews();
    SelectJournalAndPaper(pid, jid);
    ReportImport(FPrompts, outcome, true);
}

void TfrmMain::AddPdfFiles()
{
    TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    const QStringList files = FPrompts.OpenFileNames(
        QStringLiteral("Add PDF files"), paths.LastAddPaperFolder(), QStringLiteral("PDF files (*.pdf)"));
    if (files.isEmpty())
        return;
    paths.SetLastAddPaperFolder(QFileInfo(files.last()).absolutePath() + u'/');
    AddPdfFiles(files);
}

void TfrmMain::AddPdfFiles(const QStringList &files)
{
    bool keepOriginal = true;
    // An empty list or a cancelled question stops before any work; the question names the single
    // file, or for three files says "the 3 PDF files".
    if (files.isEmpty()
        || !ChooseKeepOriginal(FConfig, FPrompts,
            files.size() == 1 ? QFileInfo(files.front()).fileName() : QStringLiteral("the %1 PDF files").arg(files.size()),
            keepOriginal))
        return;
    const TProxyOptions &proxy = FConfig.GetOptions<TProxyOptions>();
    const TWebSites sites = TWebSites::FromIni(FConfig.IniFile());
    QList<TPdfPaperResult> results;
    // While FImporting is set, hand-overs from a later start wait; the scope guard clears it on
    // every exit, exceptions included.
    FImporting = true;
    const auto done = qScopeGuard([this] { FImporting = false; });
    try {
        RunBackgroundWork(this, QStringLiteral("Adding PDF files ..."), [&](TWorkControl &control) {
            TWebParser retriever(&proxy, sites); // its connections belong to this thread
            TPdfPapers pdfs(FDm,
                [this, &retriever](const QString &doi, QString &error) { return AddPaperByDoi(FDm, retriever, doi, error); },
                keepOriginal);
            // Stops early when Progress returns false; results then holds only the files already
            // processed.
            for (qsizetype i = 0; i < files.size() && control.Progress(i, files.size()); ++i)
                results << pdfs.Add(files[i]);
        });
    } catch (const EVarnelError &error) {
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError); // the files before it stay added
    }
    int added = 0, review = 0;
    int last = 0;
    QStringList lines;
    for (const TPdfPaperResult &result : results) {
        lines << result.Line();
        // A bool adds as 0 or 1: added counts cited and unsorted papers, and review counts only
        // the unsorted ones.
        added += result.Outcome == TPdfPaperResult::TOutcome::poCited || result.Outcome == TPdfPaperResult::TOutcome::poUnsorted;
        review += result.Outcome == TPdfPaperResult::TOutcome::poUnsorted;
        // Keeps the id of the last paper in list order that was stored and did not fail, for the
        // selection after reloading.
        if (result.PaperID && result.Outcome != TPdfPaperResult::TOutcome::poFailed)
            last = result.PaperID;
    }
    FStatus->setText(QStringLiteral("%1 of %2 PDF files were added").arg(added).arg(files.size()));
    FPages->setCurrentIndex(pgJournals);
    ReloadLibraryViews();
    if (last) {
        TPapers papers;
        // The paper is read again only to find its journal id for the selection.
        FDm.GetPapersById({last}, papers);
        if (!papers.empty())
            SelectJournalAndPaper(last, papers.front()->JID);
    }
    QString summary = QStringLiteral("%1 of %2 PDF files were added as papers.").arg(added).arg(files.size());
    // The review sentence is added only when some paper had no citation found.
    if (review)
        summary += QStringLiteral(" %1 of them had no citation found: they are in \"%2\", marked for review.")
                       .arg(review)
                       .arg(QLatin1String(UnsortedPdfsTitle));
    FPrompts.ShowReport(summary, lines.join(u'\n'), TMessageKind::mkInformation, QStringLiteral("Add PDF files"));
}

void TfrmMain::MarkReviewed()
{
    QList<int> ids;
    // Only checked papers still marked for review are changed, in memory here and in the library
    // below.
    for (TPaperRecord *paper : CheckedPapers())
        if (paper->Review) {
            ids << paper->ID;
            paper->Review = false;
        }
    if (ids.isEmpty())
        return;
    FDm.SetReview(ids, false);
    // The rows changed in place, so repainting the viewport is enough to show it.
    if (QTreeView *list = ActivePaperList())
        list->viewport()->update();
    FStatus->setText(QStringLiteral("%1 papers marked as reviewed").arg(ids.size()));
}

void TfrmMain::AttachFile()
{
    int row = -1;
    TPaperRecord *paper = FocusedPaper(&row);
    if (!paper)
        return;
    const int page = FPages->currentIndex();
    bool keepOriginal = true;
    const QString file = PickFullTextFile(FConfig, FPrompts, keepOriginal);
    if (file.isEmpty())
        return;
    FViewers[page]->Clear(); // the paper's older file may be replaced
    // A copy of the record, so a failed move restores every field that MoveIntoLibrary may have
    // changed.
    const TPaperRecord before = *paper;
    if (!MoveIntoLibrary(FConfig.LibraryFolder(), *paper, file, keepOriginal)) {
        *paper = before; // its place and extension stay those of its file
        FPrompts.ShowMessage(QStringLiteral("\"%1\" could not be copied into the library.").arg(file),
            TMessageKind::mkError);
        return;
    }
    // Writes the paper to the library, refreshes its row and shows it again.
    StoreFocusedPaper(page, row);
}

void TfrmMain::DownloadFromUrl()
{
    if (!LastPaper) {
        // Nothing would be queued: the address needs the paper it belongs to.
        FPrompts.ShowMessage(QStringLiteral("Select the paper the PDF belongs to first."), TMessageKind::mkWarning);
        return;
    }
    const QString url = FPrompts.InputText(
        QStringLiteral("Downloading PDF"), QStringLiteral("URL"), ProposedAddress(QApplication::clipboard()->text()));
    if (url.trimmed().isEmpty())
        return;
    // Queued for the last paper with the trimmed address, then the queue's run is started.
    FDownloadsPage->Queue().Add(*LastPaper, url.trimmed());
    FDownloadsPage->Start();
}

void TfrmMain::DownloadChecked()
{
    const TPaperRefs papers = CheckedPapers();
    for (TPaperRecord *paper : papers)
        FDownloadsPage->Queue().Add(*paper, QString());
    // The run starts only when at least one paper was queued.
    if (!papers.empty())
        FDownloadsPage->Start();
}

void TfrmMain::DeleteSelectedDownloads()
{
    FDownloadsPage->DeleteSelected();
}
bool TfrmMain::ImportInBackground(
    const QStringList &files, const QStringList &lines, TRISImporter::TOutcome &outcome, int &jid, int &pid)
{
    const QString libraryFolder = FConfig.LibraryFolder();
    // At least one part, so a lines-only import with no files still makes one pass over the lines.
    const qsizetype parts = std::max<qsizetype>(1, files.size());
    FImporting = true;
    const auto done = qScopeGuard([this] { FImporting = false; });
    try {
        RunBackgroundWork(this, QStringLiteral("Importing ..."), [&](TWorkControl &control) {
            for (qsizetype i = 0; i < parts; ++i) {
                // Each file a thousandth-share of the whole, by the lines read.
                const TRISImporter::TProgress progress = [&control, i, parts](qsizetype line, qsizetype count) {
                    return control.Progress(i * 1000 + (count > 0 ? line * 1000 / count : 0), parts * 1000);
                };
                // With no files the lines are imported once, in the single part.
                if (files.isEmpty())
                    outcome += ImportCitationLines(FDm, lines, jid, pid, progress);
                else
                    outcome += ImportCitationFile(FDm, files[i], libraryFolder, jid, pid, progress);
            }
        });
    } catch (const EVarnelError &error) {
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError); // the files before it stay imported
        // The message has been shown; false tells the caller the work stopped at an error.
        return false;
    }
    return true;
}

int TfrmMain::ReceiveHandOver(const THandOver &handOver)
{
    // While an import runs, the library is the worker's: what a later start hands over waits for it.
    if (FImporting) {
        // Tries again every 200 ms until no import runs; the hand-over is captured by value, since
        // the caller's object is gone by then.
        QTimer::singleShot(200, this, [this, handOver] { ReceiveHandOver(handOver); });
        // A URL or a file is reported as taken at once, as in the branches below; other tags give
        // 0.
        return handOver.Tag == htUrl || handOver.Tag == htFile ? 1 : 0;
    }
    switch (handOver.Tag) {
    case htUrl:
        AddPaperFromWeb(handOver.Text, true);
        return 1;
    case htFile:
        ImportFile(handOver.Text);
        return 1;
    default:
        return 0;
    }
}

void TfrmMain::PaperRead()
{
    TPaperRecord *paper = FocusedPaper();
    if (!paper)
        return;
    const TCursorSaver busy;
    if (!paper->Local) {
        // The paper is only queued; the download run is not started here.
        if (FPrompts.Ask(QStringLiteral("Paper is not downloaded. Add to download list?")))
            FDownloadsPage->Queue().Add(*paper, QString()); // the run is not started
        return;
    }
    const QString file = PaperPath(FConfig.LibraryFolder(), *paper);
    // The viewer program of the settings when one is named, else the desktop's program for the file's type.
    if (!FConfig.GetOptions<TViewerOptions>().ExeName().isEmpty()) {
        // The check reads the viewer options, but the program and its working folder come from the
        // first viewer.
        const TPdfViewer &viewer = *FViewers[0];
        if (!QProcess::startDetached(viewer.ExeName(), {file}, viewer.Path()))
            FPrompts.ShowMessage(QStringLiteral("The PDF viewer \"%1\" could not be started.").arg(viewer.ExeName()),
                TMessageKind::mkError);
    } else if (!FPrompts.OpenUrl(QUrl::fromLocalFile(file).toString())) {
        FPrompts.ShowMessage(
            QStringLiteral("No program of the desktop opens \"%1\".").arg(file), TMessageKind::mkError);
    }
}
