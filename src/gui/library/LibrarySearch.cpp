// The window's side of the search index: its keeper, the search field over the paper lists and the status it
// shows.

#include "mainwindow/MainWindow.h"

#include "library/DataModule.h"
#include "search/IndexKeeper.h"
#include "search/SearchIndex.h"
#include "shell/Config.h"
#include "shell/Options.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSet>
#include <QTimer>
#include <QTreeView>

// Stopping first drops any earlier keeper and halts the poke timer, so calling this again replaces
// the keeper rather than running a second one beside it.
void TfrmMain::StartIndexKeeper()
{
    StopIndexKeeper();
    const TOtherOptions &options = FConfig.GetOptions<TOtherOptions>();
    const QString folder = TSearchIndex::FolderIn(FConfig.DataFolder());
    // The reader is made before the early return, so FilterActiveList can still query the index
    // folder when no keeper is running.
    FSearchReader = std::make_unique<TSearchIndex>(folder, options.SearchLanguage());
    if (!FDm.Connected() || !options.SearchIndex())
        return;
    FIndexKeeper = std::make_unique<TIndexKeeper>(folder, options.SearchLanguage(), FDm.DBFileName(), FConfig.LibraryFolder());
    connect(FIndexKeeper.get(), &TIndexKeeper::Progress, this, [this](const QString &what, int done, int total) {
        const QLocale locale;
        // Counts are formatted by the current locale, so 1234 of 5000 can read "1,234 of 5,000" in
        // an English locale.
        FIndexStatus->setText(QStringLiteral("%1: %2 of %3").arg(what, locale.toString(done), locale.toString(total)));
        FIndexStatus->show();
    });
    connect(FIndexKeeper.get(), &TIndexKeeper::Idle, this, [this] { FIndexStatus->hide(); });
    connect(FIndexKeeper.get(), &TIndexKeeper::Changed, this, [this] {
        // With an empty field every row is shown anyway, so only a live query needs the filter run
        // again through FFilterTimer.
        if (!FLibrarySearch->text().trimmed().isEmpty())
            FFilterTimer->start(); // papers newly indexed may be found now
    });
    connect(FIndexKeeper.get(), &TIndexKeeper::Failed, this, [this](const QString &reason) {
        FIndexStatus->setText(QStringLiteral("Search index: %1").arg(reason));
        FIndexStatus->show();
    });
    // A change this window made reaches the index at once rather than with the keeper's next round.
    FIndexChangesSeen = FDm.ChangeCount();
    // The timer is made once and kept across restarts. FIndexChangesSeen was just set to the
    // current count, so changes made before this start cause no poke.
    if (!FIndexPoke) {
        FIndexPoke = new QTimer(this);
        FIndexPoke->setInterval(200);
        connect(FIndexPoke, &QTimer::timeout, this, [this] {
            // The null check covers a timeout arriving when no keeper exists.
            if (FIndexKeeper && FDm.ChangeCount() != FIndexChangesSeen) {
                FIndexChangesSeen = FDm.ChangeCount();
                FIndexKeeper->Poke();
            }
        });
    }
    FIndexPoke->start();
}

// Only the keeper goes: FSearchReader stays, so searching the index already on disk still works
// after the keeper stops.
void TfrmMain::StopIndexKeeper()
{
    if (FIndexPoke)
        FIndexPoke->stop();
    FIndexKeeper.reset();
    if (FIndexStatus)
        FIndexStatus->hide();
}

// Hides every row of the active list whose paper ID is not among the index's matches; an empty
// query shows every row.
void TfrmMain::FilterActiveList()
{
    QTreeView *view = ActivePaperList();
    TPaperListModel *model = ActivePaperModel();
    if (!view || !model)
        return;
    const QString query = FLibrarySearch->text().trimmed();
    QSet<int> found;
    if (!query.isEmpty() && FSearchReader) {
        QString error;
        const QList<int> ids = FSearchReader->Matching(query, true, &error);
        found = QSet<int>(ids.begin(), ids.end());
        // A non-empty error tints the field's text; a clean search, or no query, clears the tint.
        FLibrarySearch->setStyleSheet(error.isEmpty() ? QString() : QStringLiteral("color: #b00020"));
    } else {
        FLibrarySearch->setStyleSheet(QString());
    }
    int shown = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const TPaperRecord *paper = model->Paper(row);
        // With a query, a row without a paper record is hidden.
        const bool show = query.isEmpty() || (paper && found.contains(paper->ID));
        view->setRowHidden(row, QModelIndex(), !show);
        shown += show ? 1 : 0;
    }
    // The count is only written while a query is active, e.g. "3 of 120 papers found".
    if (!query.isEmpty())
        FStatus->setText(QStringLiteral("%1 of %2 papers found").arg(shown).arg(model->rowCount()));
}
