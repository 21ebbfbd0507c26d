#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QPdfDocument;
class QPdfSearchModel;
class QPdfView;
class QStackedWidget;
class QToolBar;
class THitOverlay;

// The panel that shows a paper's PDF inside the window, under a toolbar: the page ("n of N", a field to jump,
// previous and next), the zoom (in, out, fit width, fit page) and find in the document (hits highlighted, next
// and previous hit). It keeps one document: showing the same file again just shows it, another file gets a
// fresh document, and Clear closes the file so that it can be moved or deleted. The page a file was left at is
// where it opens again during the session. Without a document the panel shows its caption ("pdf is not
// available", "pdf was not found").
class TPdfViewer final : public QWidget
{
    Q_OBJECT

public:
    explicit TPdfViewer(QWidget *parent = nullptr);
    ~TPdfViewer() override;

    void SetPdfFileName(const QString &fileName) { FPDFFileName = fileName; }
    QString PdfFileName() const { return FPDFFileName; }
    // The viewer options: the external program and its folder (for reading a paper outside the window) and
    // the parameters, whose zoom ("fit width", "fit page" or a percentage) is the panel's starting zoom.
    void Setup(const QString &exeName, const QString &path, const QString &params);
    QString ExeName() const { return FExeName; }
    QString Path() const { return FPath; }
    QString Params() const { return FParams; }

    void View();
    void Clear();

    QString Caption() const;
    bool IsShowingDocument() const;
    QString LastFile() const { return FLastFile; }
    QPdfView *PdfView() const { return FView; }
    QToolBar *ToolBar() const { return FToolBar; }

    // --- the toolbar's commands ----------------------------------------------------------------------------
    int CurrentPage() const { return FPage; } // from 0
    int PageCount() const;
    void GoToPage(int page);
    void ZoomIn();
    void ZoomOut();
    void FitWidth();
    void FitPage();
    // The zoom the pages are drawn at (1 = their size in points at the screen's resolution), whatever the mode.
    qreal EffectiveZoom() const;
    void Find(const QString &text);
    void FindNext();
    void FindPrevious();
    int HitCount() const;
    int CurrentHit() const { return FHit; } // -1 for none
    // Where a hit is drawn, in the coordinates of the view's viewport.
    QList<QRectF> HitRects(int hit) const;
    // A page's place in the coordinates of the view's viewport.
    QRect PageRect(int page) const;

    QLineEdit *PageField() const { return FPageField; }
    QLabel *PageTotal() const { return FPageTotal; }
    QLineEdit *FindField() const { return FFindField; }
    QLabel *FindResult() const { return FFindResult; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolBar *BuildToolBar();
    void ShowCaption(const QString &caption);
    void CloseDocument();
    void ApplyZoom();
    void SetZoom(qreal factor);
    // After the view lays its pages out again (a resize, another zoom), the page shown stays the same.
    void KeepPageAfterLayout(QSize laidOutFor = {});
    void GoElsewhere();
    void ScrollToPage(int page, qreal yInPage = 0);
    void Scrolled();
    void ShowHit();
    void UpdateControls();
    // A page's place in the whole layout, for the viewport's size or another one.
    QRect DocumentPageRect(int page, QSize viewport = {}) const;

    QString FPath;
    QString FLastFile;
    QString FExeName;
    QString FParams;
    QString FPDFFileName;
    QStackedWidget *FStack = nullptr;
    QLabel *FCaption = nullptr;
    QPdfView *FView = nullptr;
    QPdfDocument *FDocument = nullptr;
    QPdfSearchModel *FSearch = nullptr;
    THitOverlay *FOverlay = nullptr;
    QToolBar *FToolBar = nullptr;
    QLineEdit *FPageField = nullptr;
    QLabel *FPageTotal = nullptr;
    QAction *FPrevious = nullptr;
    QAction *FNext = nullptr;
    QAction *FFitWidth = nullptr;
    QAction *FFitPage = nullptr;
    QLineEdit *FFindField = nullptr;
    QLabel *FFindResult = nullptr;
    int FPage = 0;
    int FHit = -1;
    bool FLayoutPending = false;
    int FLayoutGeneration = 0;
    bool FChoosingPage = false;
    QHash<QString, int> FPageOfFile; // this session's last page of each file shown
};
