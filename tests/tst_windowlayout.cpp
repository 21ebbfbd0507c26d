#include "LibraryFixture.h"
#include "ShownDisplay.h"
#include "library/PaperInfoPanel.h"
#include "mainwindow/GuiPrompts.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Ribbon.h"
#include "shell/Config.h"
#include "viewer/PdfViewer.h"
#include "views/PaperCells.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 700;

} // namespace

// The window as a user meets it: shown on a real X display of 1024 x 700 (the smallest the window serves) with
// a window manager that frames, places and activates it, on a real library.
class TestWindowLayout : public QObject, private TLibraryFixture
{
    Q_OBJECT

    int FJournal = 0;
    int FLong = 0;

    // The window as the program shows it, once the window manager has framed it.
    std::unique_ptr<TfrmMain> Shown()
    {
        auto window = std::make_unique<TfrmMain>(*FConfig, *FDm, FPrompts);
        window->Start(true);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        // The frame is on once the window manager has reparented the window.
        QElapsedTimer clock;
        clock.start();
        while (window->frameGeometry() == window->geometry() && clock.elapsed() < 10000)
            QTest::qWait(20);
        return window->frameGeometry() == window->geometry() ? nullptr : std::move(window);
    }

    QRect Available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    void SetWindowOptions(const QRect &place, bool wideJ = false, int splitterJH = 50)
    {
        TWindowOptions &options = FConfig->GetOptions<TWindowOptions>();
        options.SetState(0);
        options.SetFormLeft(place.x());
        options.SetFormTop(place.y());
        options.SetFormWidth(place.width());
        options.SetFormHeight(place.height());
        options.SetWideModeJ(wideJ);
        options.SetSplitterJH(splitterJH);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(OpenLibrary());
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, ScreenWidth, ScreenHeight));
        FJournal = AddJournal(QStringLiteral("Carbon"));
        TPaperRecord paper;
        paper.JID = FJournal;
        paper.PType = u'J';
        paper.Title = QStringLiteral("A paper of many hands");
        paper.Volume = QStringLiteral("50");
        for (int i = 0; i < 80; ++i)
            paper.AuthorList << TAuthorRecord {0, QStringLiteral("A."), QStringLiteral("Contributorname%1").arg(i)};
        paper.URL = QStringLiteral("https://www.example.org/") + QString(300, u'x');
        FDm->UpdatePaper(paper);
        FLong = paper.ID;
        TPaperRecord other = paper;
        other.ID = 0;
        other.Title = QStringLiteral("A short one");
        other.AuthorList = {{0, QStringLiteral("B."), QStringLiteral("Brief")}};
        other.URL.clear();
        FDm->UpdatePaper(other);
    }

    // The first start (no stored place) opens a window that fits the screen, frame and all.
    void firstStartFitsTheScreen()
    {
        auto window = Shown();
        QVERIFY(window);
        QVERIFY2(Available().contains(window->frameGeometry()),
            qPrintable(QStringLiteral("frame %1,%2 %3x%4").arg(window->frameGeometry().x()).arg(window->frameGeometry().y())
                           .arg(window->frameGeometry().width()).arg(window->frameGeometry().height())));
    }

    // A restart brings the window back where it was left, every time; a place off every screen (a monitor
    // that is gone) comes back onto the screen with its title bar.
    void placeKeptAcrossRestarts_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("onScreen");
        QTest::newRow("on the screen") << QRect(120, 90, 700, 480) << true;
        QTest::newRow("off to the right and above") << QRect(4000, -2000, 700, 480) << false;
        QTest::newRow("larger than the screen") << QRect(0, 0, 1600, 1200) << false;
    }

    void placeKeptAcrossRestarts()
    {
        QFETCH(QRect, stored);
        QFETCH(bool, onScreen);
        SetWindowOptions(stored);
        QRect first;
        for (int round = 0; round < 3; ++round) {
            auto window = Shown();
            QVERIFY(window);
            QVERIFY(Available().contains(window->frameGeometry()));
            if (round == 0) {
                first = window->geometry();
                if (onScreen)
                    QCOMPARE(first, stored);
            } else {
                QCOMPARE(window->geometry(), first);
            }
        }
    }

    // The wide layout's viewer has room after a restart, whatever the normal layout left in the settings.
    void wideViewerHasRoom_data()
    {
        QTest::addColumn<int>("storedPercent");
        QTest::newRow("stored by the normal layout") << 100;
        QTest::newRow("dragged nearly shut") << 99;
        QTest::newRow("even") << 50;
    }

    void wideViewerHasRoom()
    {
        QFETCH(int, storedPercent);
        SetWindowOptions(QRect(40, 40, 900, 600), false, storedPercent);
        {
            auto window = Shown(); // normal layout: its closing must not store the hidden viewer's size
            QVERIFY(window);
        }
        FConfig->GetOptions<TWindowOptions>().SetWideModeJ(true);
        auto window = Shown();
        QVERIFY(window);
        QVERIFY(window->WideMode(TfrmMain::pgJournals));
        QTRY_VERIFY(window->Viewer(TfrmMain::pgJournals)->isVisible());
        const int viewer = window->Viewer(TfrmMain::pgJournals)->width();
        QVERIFY2(viewer >= 150, qPrintable(QString::number(viewer)));
    }

    // Eighty authors and a 300-character address in the details widen nothing: the window keeps its width and
    // the list keeps its room.
    void longDetailsNeverWiden()
    {
        SetWindowOptions(QRect(40, 40, 800, 560));
        auto window = Shown();
        QVERIFY(window);
        window->JournalFinder()->setText(QStringLiteral("Carbon"));
        TPaperListModel &model = window->PaperModel(TfrmMain::pgJournals);
        QTreeView *list = window->PaperList(TfrmMain::pgJournals);
        list->setCurrentIndex(model.index(model.RowOfPaper(FLong) == 0 ? 1 : 0, 0));
        QTRY_COMPARE(window->InfoPanel(TfrmMain::pgJournals)->TitleLabel()->text(), QStringLiteral("A short one"));
        QApplication::processEvents();
        const int width = window->width();
        list->setCurrentIndex(model.index(model.RowOfPaper(FLong), 0));
        QTRY_COMPARE(window->InfoPanel(TfrmMain::pgJournals)->TitleLabel()->text(), QStringLiteral("A paper of many hands"));
        QApplication::processEvents();
        QCOMPARE(window->width(), width);
        QVERIFY(window->minimumSizeHint().width() < Available().width());
        QVERIFY(Available().contains(window->frameGeometry()));
        QVERIFY(list->width() > 300);
    }

    // The search form at the default split of its page stays readable: it scrolls rather than squeezing its
    // rows onto each other.
    void searchFormReadableAtTheDefaultSplit()
    {
        SetWindowOptions(QRect(40, 40, 900, 600));
        FConfig->GetOptions<TWindowOptions>().SetSplitterS(80);
        auto window = Shown();
        QVERIFY(window);
        window->Pages()->setCurrentIndex(TfrmMain::pgSearch);
        auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("SearchForm"));
        QVERIFY(scroller);
        QTRY_VERIFY(scroller->isVisible());
        QWidget *form = scroller->widget();
        QVERIFY2(form->height() >= form->minimumSizeHint().height(),
            qPrintable(QStringLiteral("%1 < %2").arg(form->height()).arg(form->minimumSizeHint().height())));
        QLineEdit *title = window->SearchField(QStringLiteral("Title"));
        QLineEdit *author = window->SearchField(QStringLiteral("Author"));
        QVERIFY(title->geometry().bottom() < author->geometry().top());
    }

    // At the first start's split the "View PDF" tab is a page one can read in, with its whole toolbar.
    void viewPdfTabUsableByDefault()
    {
        SetWindowOptions(QRect(0, 0, 1000, 640));
        const QTemporaryDir fresh;
        const TConfig defaults(fresh.filePath(QStringLiteral("prog")), fresh.filePath(QStringLiteral("data")));
        FConfig->GetOptions<TWindowOptions>().SetSplitterJ(defaults.GetOptions<TWindowOptions>().SplitterJ());
        auto window = Shown();
        QVERIFY(window);
        window->Pages()->setCurrentIndex(TfrmMain::pgJournals);
        QTabWidget *tabs = window->DetailTabs(TfrmMain::pgJournals);
        tabs->setCurrentWidget(window->PdfSheet(TfrmMain::pgJournals));
        TPdfViewer *viewer = window->Viewer(TfrmMain::pgJournals);
        QTRY_VERIFY(viewer->isVisible());
        QVERIFY2(viewer->height() >= 250, qPrintable(QString::number(viewer->height())));
        QVERIFY(viewer->ToolBar()->isVisible());
        QVERIFY2(viewer->ToolBar()->sizeHint().width() <= viewer->width(),
            qPrintable(QStringLiteral("%1 > %2").arg(viewer->ToolBar()->sizeHint().width()).arg(viewer->width())));
    }

    // One click on a paper's check box ticks it; a second one clears it.
    void oneClickOneTick()
    {
        SetWindowOptions(QRect(40, 40, 900, 600));
        auto window = Shown();
        QVERIFY(window);
        window->JournalFinder()->setText(QStringLiteral("Carbon"));
        TPaperListModel &model = window->PaperModel(TfrmMain::pgJournals);
        QTreeView *list = window->PaperList(TfrmMain::pgJournals);
        int marker = -1;
        for (int column = 0; column < model.columnCount(); ++column)
            if (model.Columns()[column].Tag == pcMarker)
                marker = column;
        QVERIFY(marker >= 0);
        const QModelIndex cell = model.index(0, marker);
        list->scrollTo(cell);
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = list->visualRect(cell);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        for (const Qt::CheckState expected : {Qt::Checked, Qt::Unchecked}) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
            QTRY_COMPARE(Qt::CheckState(cell.data(Qt::CheckStateRole).toInt()), expected);
        }
    }

    // An input box is as wide as its caption and its text (an address, a DOI) need, within the screen.
    void inputBoxesFitTheirText()
    {
        const QString address = QStringLiteral("https://doi.org/10.1002/(SICI)1097-4636(199706)35:4<427::AID-JBM3>3.0.CO;2-H");
        TGuiPrompts prompts;
        QWidget owner;
        prompts.SetParentWindow(&owner);
        int width = 0;
        int needed = 0;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QInputDialog *>(QApplication::activeModalWidget()));
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QTRY_VERIFY(dialog->isVisible());
            width = dialog->width();
            needed = dialog->fontMetrics().horizontalAdvance(address);
            dialog->accept();
        });
        QCOMPARE(prompts.InputText(QStringLiteral("New paper"), QStringLiteral("URL"), address), address);
        QVERIFY2(width > needed, qPrintable(QStringLiteral("%1 <= %2").arg(width).arg(needed)));
        QVERIFY(width <= ScreenWidth);
    }

    // A ribbon button that opened a dialog shows no hover frame once the dialog is closed and the pointer is
    // elsewhere.
    void ribbonButtonsLoseTheirHover()
    {
        SetWindowOptions(QRect(40, 40, 900, 600));
        auto window = Shown();
        QVERIFY(window);
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        auto *button = window->Ribbon()->findChild<QToolButton *>(QStringLiteral("actDBStatisticsButton"));
        QVERIFY(button);
        window->Ribbon()->setCurrentIndex(2); // "Tools"
        QTRY_VERIFY(button->isVisible());
        QAction probe;
        bool shown = false;
        connect(&probe, &QAction::triggered, this, [&] {
            QDialog dialog(window.get());
            dialog.resize(300, 200);
            QTimer::singleShot(0, &dialog, [&] {
                QTRY_VERIFY(dialog.isVisible());
                QCursor::setPos(dialog.mapToGlobal(dialog.rect().center())); // the pointer leaves the ribbon
                QTest::qWait(100);
                shown = true;
                dialog.accept();
            });
            dialog.exec();
        });
        QAction *command = button->defaultAction();
        button->setDefaultAction(&probe);
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        QTRY_VERIFY(button->testAttribute(Qt::WA_UnderMouse));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(shown);
        QTRY_VERIFY(window->isActiveWindow());
        QTRY_VERIFY(!button->testAttribute(Qt::WA_UnderMouse));
        button->setDefaultAction(command);

        // A split button's menu, closed with the pointer elsewhere.
        window->Ribbon()->setCurrentIndex(0);
        auto *split = window->Ribbon()->findChild<QToolButton *>(QStringLiteral("PaperEditButton"));
        QVERIFY(split && split->menu());
        QTRY_VERIFY(split->isVisible());
        QCursor::setPos(split->mapToGlobal(split->rect().center()));
        QTRY_VERIFY(split->testAttribute(Qt::WA_UnderMouse));
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(split->menu()->isVisible());
            QCursor::setPos(window->mapToGlobal(window->rect().center()));
            QTest::qWait(100);
            split->menu()->close();
        });
        split->showMenu();
        QTRY_VERIFY(!split->menu()->isVisible());
        QTRY_VERIFY(!split->testAttribute(Qt::WA_UnderMouse));
        // It looks as a button the pointer never touched.
        QTest::qWait(200);
        const QImage after = split->grab().toImage();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(split, &leave);
        split->setAttribute(Qt::WA_UnderMouse, false);
        split->repaint();
        QCOMPARE(after, split->grab().toImage());
    }

    // Ctrl+Q closes the window as "Exit" does.
    void ctrlQQuits()
    {
        SetWindowOptions(QRect(40, 40, 900, 600));
        auto window = Shown();
        QVERIFY(window);
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!window->isVisible());
    }

    // The status bar's progress shows only while something runs.
    void progressOnlyWhileWorking()
    {
        SetWindowOptions(QRect(40, 40, 900, 600));
        auto window = Shown();
        QVERIFY(window);
        QVERIFY(!window->ProgressPane()->isVisible());
        const TProgress progress = window->StatusProgress();
        progress(3, 10);
        QVERIFY(window->ProgressPane()->isVisible());
        QCOMPARE(window->ProgressPane()->value(), 30);
        progress(10, 10);
        QVERIFY(!window->ProgressPane()->isVisible());
    }
};

VARNEL_SHOWN_TEST_MAIN(TestWindowLayout, ScreenWidth, ScreenHeight)
#include "tst_windowlayout.moc"
