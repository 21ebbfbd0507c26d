// Saves a picture of each page of the main window on a sample library, for looking at what a user sees.
// Run under a real X server (scripts/screenshots starts one with Xvfb):
//
//   screenshots OUTPUT-FOLDER WIDTH HEIGHT

#include "LibraryFixture.h"
#include "exchange/ImportFile.h"
#include "library/DataModule.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Ribbon.h"
#include "shell/Config.h"
#include "shell/Options.h"
#include "shell/PaperFiles.h"
#include "settings/SettingsDialog.h"
#include "csl/CslStyle.h"
#include "styles/CslStyleChooser.h"
#include "styles/TemplateComposer.h"
#include "viewer/PdfViewer.h"
#include "web/DownloadQueue.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTreeView>

namespace {

// Five rounds of event handling with 40 ms pauses (about 200 ms in all), so that queued layout and
// painting are done before a grab.
void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(40);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    QTextStream err(stderr);
    // The program name plus three arguments. Exit code 2 is for usage and 1 for a library that
    // does not open.
    if (args.size() != 4) {
        err << "usage: screenshots OUTPUT-FOLDER WIDTH HEIGHT" << Qt::endl;
        return 2;
    }
    const QString out = args[1];
    // A width or height that is not a number reads as 0.
    const int width = args[2].toInt();
    const int height = args[3].toInt();
    QDir().mkpath(out);

    TLibraryFixture library;
    if (!library.OpenLibrary())
        return 1;
    TConfig &config = *library.FConfig;
    TdmMain &dm = *library.FDm;
    TRecordingPrompts &prompts = library.FPrompts;
    int jid = 0, pid = 0;
    // jid and pid are handed to each import. jid then picks the journal whose papers fill the
    // groups and receive the PDF.
    for (const char *file : {"jabref-sciencedirect-acta-materialia.ris", "jabref-aip-jchemphys-leading-blanks.ris",
             "asreview-webofscience-ris-export.ris", "jabref-cambridge-book-editors.ris",
             "colrev-proquest-thesis-anonymized-crlf.ris", "asreview-zotero-lens-crlf-100rec.ris"})
        ImportCitationFile(dm, QStringLiteral(VARNEL_FIXTURES "/corpus/") + QString::fromLatin1(file),
            config.LibraryFolder(), jid, pid);
    dm.AddGroup(QStringLiteral("Thesis chapter 2"), 0);
    TGroups groups;
    dm.GetGroups(groups);
    TPapers papers;
    dm.PreparePaperJID(jid);
    dm.GetPapers(papers, false);
    // At most six papers are kept, and every group found (the new one among them) gets them.
    papers.resize(std::min<size_t>(papers.size(), 6));
    for (const auto &group : groups)
        dm.AddToGroup(group->ID, papers);
    // The first paper of the journal gets a full text of a few pages, for the viewer.
    QTemporaryDir scratch;
    {
        const QString pdf = scratch.filePath(QStringLiteral("full.pdf"));
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(14);
        painter.setFont(font);
        // Four pages, each wrapped across the page with the paper's title and its page number.
        for (int page = 0; page < 4; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::TextWordWrap,
                QStringLiteral("%1\n\nPage %2. The microstructure of the alloy was examined after annealing; the "
                               "grain size and the texture were measured on every sample.")
                    .arg(papers.front()->Title)
                    .arg(page + 1));
        }
        painter.end();
        // After the PDF is placed with the first paper, the paper's record is written back.
        MoveIntoLibrary(config.LibraryFolder(), *papers.front(), pdf, true);
        dm.UpdatePaper(*papers.front());
    }
    // Written before the window is made, so the journal, paper and group are there when it starts.
    config.GetOptions<TLastOptions>().SetLastJournal(jid);
    config.GetOptions<TLastOptions>().SetLastPaper(papers.front()->ID);
    config.GetOptions<TLastOptions>().SetLastGroup(groups.front()->ID);

    TfrmMain window(config, dm, prompts);
    window.Start(true);
    // The window state is cleared so the geometry takes effect. Each picture's file name carries
    // the size asked for.
    window.setWindowState(Qt::WindowNoState);
    window.setGeometry(0, 0, width, height);
    window.show();
    Settle();
    const auto save = [&](const QString &name) {
        Settle();
        // For example, "1-journals" at 1280x800 is saved as OUT/1-journals-1280x800.png. A failed
        // save is reported but does not stop the run.
        const QString file = QStringLiteral("%1/%2-%3x%4.png").arg(out, name).arg(width).arg(height);
        if (!window.grab().save(file))
            err << "could not write " << file << Qt::endl;
    };
    // The notice shows only in the first picture and is hidden before the next one.
    window.UpdateNotice()->show(); // as the first start shows it
    window.Pages()->setCurrentIndex(TfrmMain::pgJournals);
    save(QStringLiteral("0-first-start"));
    window.UpdateNotice()->hide();
    save(QStringLiteral("1-journals"));
    window.DetailTabs(TfrmMain::pgJournals)->setCurrentWidget(window.PdfSheet(TfrmMain::pgJournals));
    window.Viewer(TfrmMain::pgJournals)->Find(QStringLiteral("grain"));
    save(QStringLiteral("1-journals-pdf"));
    window.Pages()->setCurrentIndex(TfrmMain::pgSearch);
    // A title search for "a" fills the results page.
    window.SearchField(QStringLiteral("Title"))->setText(QStringLiteral("a"));
    window.DatabaseSearch();
    save(QStringLiteral("2-search"));
    window.Pages()->setCurrentIndex(TfrmMain::pgGroups);
    save(QStringLiteral("3-groups"));
    window.SetWideMode(TfrmMain::pgGroups, true);
    save(QStringLiteral("4-groups-wide"));
    window.SetWideMode(TfrmMain::pgGroups, false);
    // A download queue with a waiting entry and one that failed its attempts.
    TDownloadQueue &queue = window.DownloadQueue();
    // Entries for papers 1 to 3 at most, with addresses on loopback port 9. The entry at index 1,
    // when there is one, gets a recorded failure.
    for (std::size_t i = 1; i < papers.size() && i < 4; ++i)
        queue.Add(*papers[i], QStringLiteral("http://127.0.0.1:9/paper%1.pdf").arg(i));
    if (queue.Count() > 1)
        queue.CountFailure(queue.Entry(1).ID, QStringLiteral("Server reported error \"HTTP/1.1 404 Not Found\"."), 1);
    // Tabs are counted from 1, and each name carries its number plus 4: tab 1 gives "5-ribbon-"
    // and the tab's lower-case text.
    for (int tab = 1; tab < window.Ribbon()->count(); ++tab) {
        window.Ribbon()->setCurrentIndex(tab);
        save(QStringLiteral("%1-ribbon-%2").arg(4 + tab).arg(window.Ribbon()->tabText(tab).toLower()));
    }

    // The dialogs a user meets next: every page of the settings, the composer's preview and help.
    const auto saveDialog = [&](QWidget &dialog, const QString &name) {
        Settle();
        const QString file = QStringLiteral("%1/%2-%3x%4.png").arg(out, name).arg(width).arg(height);
        if (!dialog.grab().save(file))
            err << "could not write " << file << Qt::endl;
    };
    TfrmSettings settings(config, prompts, &window);
    settings.show();
    // One picture for each row in the settings' section list, numbered from 1.
    for (int section = 0; section < settings.Sections()->count(); ++section) {
        settings.Sections()->setCurrentRow(section);
        saveDialog(settings, QStringLiteral("9-settings-%1").arg(section + 1));
    }
    settings.hide();
    TfrmCreateMask composer(prompts, &window);
    composer.SetTemplate(QStringLiteral("%fn, %ja %jv [(%ji)] (%jy) %pe."));
    composer.show();
    saveDialog(composer, QStringLiteral("9-composer-1-editor"));
    composer.Pages()->setCurrentIndex(1);
    composer.Demo(QStringLiteral("Year"))->setText(QStringLiteral("20x"));
    composer.ParseTestTemplate();
    saveDialog(composer, QStringLiteral("9-composer-2-preview"));
    // The composer's last page is saved as its help.
    composer.Pages()->setCurrentIndex(composer.Pages()->count() - 1);
    saveDialog(composer, QStringLiteral("9-composer-3-help"));
    composer.hide();
    // The CSL chooser searching the installed styles, the focused paper previewed.
    TfrmCslStyles chooser(CslOwnFolder(config.DataFolder()), prompts, &window);
    // The chooser previews whichever paper the window has focused.
    chooser.SetPreviewPaper(window.FocusedPaper());
    chooser.show();
    chooser.Search(QStringLiteral("physics"));
    chooser.Select(QStringLiteral("american-physics-society"));
    saveDialog(chooser, QStringLiteral("9-csl-styles"));
    // The exit code is 0 even when some pictures could not be written; those are only reported on
    // stderr.
    return 0;
}
