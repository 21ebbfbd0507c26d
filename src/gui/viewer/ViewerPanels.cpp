// The main window's PDF viewers: one per library page, in its "View PDF" tab or, in the wide layout, beside the
// list; their options from the settings.

#include "library/PaperListModel.h"
#include "mainwindow/MainWindow.h"
#include "shell/Config.h"
#include "shell/Options.h"
#include "viewer/PdfViewer.h"

#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

// Shows the PDF only when the page has a "View PDF" tab and that tab is current, a paper row is
// selected and, on the journals page, the last paper is local. Otherwise it returns and leaves the
// viewer as it was.
void TfrmMain::DetailTabChanged(int page)
{
    if (!FPdfSheets[page] || FDetailTabs[page]->currentWidget() != FPdfSheets[page])
        return;
    if (!FPaperViews[page]->currentIndex().isValid() || (page == pgJournals && !(LastPaper && LastPaper->Local)))
        return;
    FViewers[page]->View();
}

void TfrmMain::SetWideMode(int page, bool wide)
{
    FWideMode[page] = wide;
    TPdfViewer *viewer = FViewers[page];
    // addWidget reparents the viewer into the side panel before its old tab page is deleted, so
    // deleting the sheet does not delete the viewer.
    if (wide) {
        FViewerPanels[page]->layout()->addWidget(viewer);
        FViewerPanels[page]->show();
        if (FPdfSheets[page]) {
            delete std::exchange(FPdfSheets[page], nullptr);
            FDetailTabs[page]->setCurrentIndex(0);
        }
    } else {
        // The "View PDF" tab is made only once per page, with a zero-margin layout that the viewer
        // fills.
        if (!FPdfSheets[page]) {
            FPdfSheets[page] = new QWidget;
            (new QVBoxLayout(FPdfSheets[page]))->setContentsMargins(0, 0, 0, 0);
            FDetailTabs[page]->addTab(FPdfSheets[page], QStringLiteral("View PDF"));
        }
        FPdfSheets[page]->layout()->addWidget(viewer);
        FViewerPanels[page]->hide();
    }
    viewer->show();
    PaperSelected(page);
}

void TfrmMain::ApplyViewerOptions()
{
    const TViewerOptions &options = FConfig.GetOptions<TViewerOptions>();
    // An empty path falls back to the program folder. An exe name that contains "/" is used as
    // given (e.g. "/usr/bin/okular"); any other name is appended to the program folder.
    const QString path = options.Path().isEmpty() ? FConfig.ProgramFolder() : options.Path();
    const QString exe = options.ExeName().contains(QLatin1Char('/')) ? options.ExeName()
                                                                     : FConfig.ProgramFolder() + options.ExeName();
    for (TPdfViewer *viewer : FViewers)
        viewer->Setup(exe, path, options.Params());
}

void TfrmMain::ReleaseViewers()
{
    // Closes each viewer's file so that papers' PDFs can be moved or deleted.
    for (TPdfViewer *viewer : FViewers)
        viewer->Clear();
}
