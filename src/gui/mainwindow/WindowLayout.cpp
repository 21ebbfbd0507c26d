// The main window's layout kept between runs: its place, the splitters, the wide layouts and the columns of
// each list (with the column header menu).

#include "library/PaperListModel.h"
#include "mainwindow/MainWindow.h"
#include "shell/Config.h"
#include "shell/Options.h"
#include "views/ColumnLayouts.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>

namespace {

const char *const SectionOfPage[] = {"COLUMNS_JOURNALS", "COLUMNS_SEARCH", "COLUMNS_GROUPS"};

// Sizes of a two-pane splitter from the first pane's percentage, and back.
void SetPercent(QSplitter *splitter, int percent)
{
    percent = std::clamp(percent, 1, 99);
    splitter->setSizes({percent * 100, (100 - percent) * 100});
}

int Percent(const QSplitter *splitter)
{
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    return total > 0 ? sizes.value(0) * 100 / total : 50;
}

} // namespace

void TfrmMain::SyncHeaderMenu()
{
    const int page = FPages->currentIndex();
    if (page == pgDownloads)
        return;
    const TPaperListModel *model = ActivePaperModel();
    for (QAction *entry : FHeaderMenu->actions()) {
        const int tag = entry->data().toInt();
        entry->setChecked(model && model->ColumnOfTag(tag) >= 0);
        if (tag == 94 || tag == 99)
            entry->setVisible(page == pgGroups);
    }
}

void TfrmMain::HeaderMenuClick(int tag)
{
    TPaperListModel *model = ActivePaperModel();
    QTreeView *view = ActivePaperList();
    if (!model || !view)
        return;
    if (!model->RemoveColumnWithTag(tag)) {
        TColumnDesc column = GetColumnDefaults(tag);
        column.Width = view->header()->defaultSectionSize();
        column.Position = model->columnCount();
        model->AppendColumn(column);
        view->header()->resizeSection(model->columnCount() - 1, column.ClampedWidth());
    }
    SyncHeaderMenu();
    SaveColumnLayouts();
}

void TfrmMain::LoadColumnLayouts()
{
    TColumns columns(FConfig.GetSystemFileName(TVarnelSystemFile::sfColumnsStore));
    for (int page = 0; page < 3; ++page) {
        columns.Load(QString::fromLatin1(SectionOfPage[page]));
        QList<TColumnDesc> descs;
        for (int i = 0; i < columns.Count(); ++i)
            descs << columns.GetColumn(i);
        FPaperModels[page]->SetColumns(descs);
        QHeaderView *header = FPaperViews[page]->header();
        for (int i = 0; i < descs.size(); ++i) {
            header->resizeSection(i, descs[i].ClampedWidth());
        }
        // Display positions: move each column to its place, leftmost first.
        QList<int> byPosition(descs.size());
        std::iota(byPosition.begin(), byPosition.end(), 0);
        std::stable_sort(byPosition.begin(), byPosition.end(),
            [&descs](int a, int b) { return descs[a].Position < descs[b].Position; });
        for (int visual = 0; visual < byPosition.size(); ++visual)
            header->moveSection(header->visualIndex(byPosition[visual]), visual);
    }
}

void TfrmMain::SaveColumnLayouts()
{
    TColumns columns(FConfig.GetSystemFileName(TVarnelSystemFile::sfColumnsStore));
    for (int page = 0; page < 3; ++page) {
        columns.Clear();
        const QHeaderView *header = FPaperViews[page]->header();
        const QList<TColumnDesc> &descs = FPaperModels[page]->Columns();
        for (int i = 0; i < descs.size(); ++i) {
            TColumnDesc column = descs[i];
            column.Width = header->sectionSize(i);
            column.Position = header->visualIndex(i);
            columns.Append(column);
        }
        columns.Save(QString::fromLatin1(SectionOfPage[page]));
    }
}

void TfrmMain::RestoreLayout()
{
    const TWindowOptions &window = FConfig.GetOptions<TWindowOptions>();
    // The stored place is the client area's (as normalGeometry gives it), kept on a screen that shows it.
    setGeometry(FitOnScreen(QRect(window.FormLeft(), window.FormTop(), window.FormWidth(), window.FormHeight())));
    if (window.State() == 2)
        setWindowState(Qt::WindowMaximized);
    else if (window.State() == 1)
        setWindowState(Qt::WindowMinimized);
    SetPercent(FSplitters[0], window.SplitterVJ());
    SetPercent(FSplitters[1], window.SplitterJ());
    SetPercent(FSplitters[2], window.SplitterS());
    SetPercent(FSplitters[3], window.SplitterVG());
    SetPercent(FSplitters[4], window.SplitterG());
    // The list and the wide layout's viewer both keep room to be used; a share near 0 or 100 % is a hidden pane
    // stored by an older version, and gives way to an even split.
    const auto sensible = [](int percent) { return percent <= 5 || percent >= 95 ? 50 : std::clamp(percent, 25, 75); };
    SetPercent(FSplittersH[pgJournals], sensible(window.SplitterJH()));
    SetPercent(FSplittersH[pgSearch], sensible(window.SplitterSH()));
    SetPercent(FSplittersH[pgGroups], sensible(window.SplitterGH()));
    SetWideMode(pgJournals, window.WideModeJ());
    SetWideMode(pgSearch, window.WideModeS());
    SetWideMode(pgGroups, window.WideModeG());
}

QRect TfrmMain::FitOnScreen(const QRect &wanted) const
{
    // The screen showing most of it, else the one the window would open on.
    QScreen *best = nullptr;
    int bestArea = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(wanted);
        if (common.width() * common.height() > bestArea) {
            bestArea = common.width() * common.height();
            best = screen;
        }
    }
    if (!best)
        best = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!best)
        return wanted;
    // Room for the frame the window manager adds (a title bar above, borders around).
    const QRect available = best->availableGeometry().adjusted(FrameRoom, FrameTitleRoom, -FrameRoom, -FrameRoom);
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(available.size()).expandedTo(QSize(200, 150)));
    if (fitted.right() > available.right())
        fitted.moveRight(available.right());
    if (fitted.bottom() > available.bottom())
        fitted.moveBottom(available.bottom());
    if (fitted.left() < available.left())
        fitted.moveLeft(available.left());
    if (fitted.top() < available.top())
        fitted.moveTop(available.top());
    return fitted;
}

void TfrmMain::SaveLayout()
{
    TWindowOptions &window = FConfig.GetOptions<TWindowOptions>();
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    window.SetState(state);
    // The client area in the normal state, also while maximized: what setGeometry takes back.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    window.SetFormWidth(normal.width());
    window.SetFormHeight(normal.height());
    window.SetFormTop(normal.y());
    window.SetFormLeft(normal.x());
    window.SetSplitterVJ(Percent(FSplitters[0]));
    window.SetSplitterJ(Percent(FSplitters[1]));
    window.SetSplitterS(Percent(FSplitters[2]));
    window.SetSplitterVG(Percent(FSplitters[3]));
    window.SetSplitterG(Percent(FSplitters[4]));
    // A hidden viewer's splitter says nothing: it is kept from when the wide layout was last shown.
    if (FWideMode[pgJournals])
        window.SetSplitterJH(Percent(FSplittersH[pgJournals]));
    if (FWideMode[pgSearch])
        window.SetSplitterSH(Percent(FSplittersH[pgSearch]));
    if (FWideMode[pgGroups])
        window.SetSplitterGH(Percent(FSplittersH[pgGroups]));
    window.SetWideModeS(FWideMode[pgSearch]);
    window.SetWideModeJ(FWideMode[pgJournals]);
    window.SetWideModeG(FWideMode[pgGroups]);
    TLastOptions &last = FConfig.GetOptions<TLastOptions>();
    last.SetJInfoIndx(FDetailTabs[pgJournals]->currentIndex());
    last.SetGInfoIndx(FDetailTabs[pgGroups]->currentIndex());
    last.SetSInfoIndx(FDetailTabs[pgSearch]->currentIndex());
}
