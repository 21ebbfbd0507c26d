#include "viewer/PdfViewer.h"

#include "mainwindow/Commands.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSearchModel>
#include <QPdfView>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// Paints the find hits over the pages: a yellow wash on every hit shown, a frame around the current one.
class THitOverlay final : public QWidget
{
public:
    explicit THitOverlay(TPdfViewer &viewer, QWidget *parent)
        : QWidget(parent)
        , FViewer(viewer)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (FViewer.HitCount() == 0)
            return;
        QPainter painter(this);
        const QRect shown = rect();
        for (int hit = 0; hit < FViewer.HitCount(); ++hit) {
            QRectF whole;
            for (const QRectF &area : FViewer.HitRects(hit)) {
                whole = whole.united(area);
                if (area.intersects(shown))
                    painter.fillRect(area, QColor(255, 200, 0, 110));
            }
            if (hit == FViewer.CurrentHit() && whole.intersects(shown)) {
                painter.setPen(QPen(QColor(230, 100, 0), 2));
                painter.drawRect(whole.adjusted(-2, -2, 2, 2));
            }
        }
    }

private:
    TPdfViewer &FViewer;
};

namespace {

constexpr qreal ZoomStep = 1.25;
constexpr qreal MinZoom = 0.1, MaxZoom = 10.0;

// The screen's pixels per point, as the view draws a page at zoom 1.
qreal ScreenResolution()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / 72.0 : 96.0 / 72.0;
}

} // namespace

TPdfViewer::TPdfViewer(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FDocument = new QPdfDocument(this);
    FSearch = new QPdfSearchModel(this);
    FSearch->setDocument(FDocument);
    FToolBar = BuildToolBar();
    layout->addWidget(FToolBar);
    FStack = new QStackedWidget;
    layout->addWidget(FStack, 1);
    FCaption = new QLabel;
    FCaption->setAlignment(Qt::AlignCenter);
    FCaption->setForegroundRole(QPalette::PlaceholderText);
    FStack->addWidget(FCaption);
    FView = new QPdfView;
    FView->setPageMode(QPdfView::PageMode::MultiPage);
    FView->viewport()->installEventFilter(this);
    FStack->addWidget(FView);
    FOverlay = new THitOverlay(*this, FView->viewport());
    connect(FView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Scrolled(); });
    connect(FView->horizontalScrollBar(), &QScrollBar::valueChanged, FOverlay, qOverload<>(&QWidget::update));
    // The model finds the hits page by page after a while: the count and the first hit follow.
    const auto hitsChanged = [this] {
        if (FHit < 0 && HitCount() > 0) {
            FHit = 0;
            ShowHit();
        }
        UpdateControls();
    };
    connect(FSearch, &QAbstractItemModel::rowsInserted, this, hitsChanged);
    connect(FSearch, &QAbstractItemModel::modelReset, this, hitsChanged);
    ShowCaption(QStringLiteral("pdf is not available"));
}

TPdfViewer::~TPdfViewer()
{
    CloseDocument();
}

QToolBar *TPdfViewer::BuildToolBar()
{
    auto *bar = new QToolBar;
    bar->setObjectName(QStringLiteral("PdfToolBar"));
    bar->setIconSize(QSize(16, 16));
    const auto add = [this, bar](const char *icon, const QString &tip, const QKeySequence &key, auto slot) {
        QAction *action = bar->addAction(TCommands::CommandIcon(QString::fromLatin1(icon)), tip);
        action->setToolTip(key.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText)));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    FPrevious = add("go-previous", QStringLiteral("Previous page"), QKeySequence(), [this] { GoToPage(FPage - 1); });
    FPageField = new QLineEdit;
    FPageField->setObjectName(QStringLiteral("PdfPage"));
    FPageField->setAlignment(Qt::AlignRight);
    FPageField->setValidator(new QIntValidator(1, 99999, FPageField));
    FPageField->setMaximumWidth(FPageField->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    FPageField->setToolTip(QStringLiteral("Page: type a number and press Enter"));
    connect(FPageField, &QLineEdit::returnPressed, this, [this] { GoToPage(FPageField->text().toInt() - 1); });
    bar->addWidget(FPageField);
    FPageTotal = new QLabel;
    FPageTotal->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(FPageTotal);
    FNext = add("go-next", QStringLiteral("Next page"), QKeySequence(), [this] { GoToPage(FPage + 1); });
    bar->addSeparator();
    add("zoom-out", QStringLiteral("Zoom out"), QKeySequence::ZoomOut, [this] { ZoomOut(); });
    add("zoom-in", QStringLiteral("Zoom in"), QKeySequence::ZoomIn, [this] { ZoomIn(); });
    FFitWidth = add("zoom-fit-width", QStringLiteral("Fit width"), QKeySequence(), [this] { FitWidth(); });
    FFitPage = add("zoom-fit-best", QStringLiteral("Fit page"), QKeySequence(), [this] { FitPage(); });
    FFitWidth->setCheckable(true);
    FFitPage->setCheckable(true);
    bar->addSeparator();
    FFindField = new QLineEdit;
    FFindField->setObjectName(QStringLiteral("PdfFind"));
    FFindField->setPlaceholderText(QStringLiteral("Find in the document"));
    FFindField->setClearButtonEnabled(true);
    FFindField->setMaximumWidth(FFindField->fontMetrics().averageCharWidth() * 24);
    FFindField->installEventFilter(this);
    connect(FFindField, &QLineEdit::returnPressed, this, [this] {
        if (FFindField->text() != FSearch->searchString())
            Find(FFindField->text());
        else
            FindNext();
    });
    bar->addWidget(FFindField);
    // Ctrl+F and F3 are the window's (import from a file, find in the list): the hits go by Enter and
    // Shift+Enter in the field, or by these buttons.
    add("go-up", QStringLiteral("Previous hit (Shift+Enter)"), QKeySequence(), [this] { FindPrevious(); });
    add("go-down", QStringLiteral("Next hit (Enter)"), QKeySequence(), [this] { FindNext(); });
    FFindResult = new QLabel;
    FFindResult->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(FFindResult);
    return bar;
}

void TPdfViewer::Setup(const QString &exeName, const QString &path, const QString &params)
{
    FExeName = exeName;
    FPath = path;
    FParams = params;
    ApplyZoom();
}

// The zoom parameter as the viewer program takes it: -zoom "fit width" | "fit page" | a percentage.
void TPdfViewer::ApplyZoom()
{
    static const QRegularExpression zoom(QStringLiteral("-zoom\\s+\"?([^\"]+)\"?"));
    const QString value = zoom.match(FParams).captured(1).trimmed().toLower();
    KeepPageAfterLayout();
    if (value == QLatin1String("fit page")) {
        FView->setZoomMode(QPdfView::ZoomMode::FitInView);
    } else if (bool ok = false; value.toDouble(&ok), ok && value.toDouble() > 0) {
        FView->setZoomMode(QPdfView::ZoomMode::Custom);
        FView->setZoomFactor(value.toDouble() / 100.0);
    } else {
        FView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    }
    UpdateControls();
}

void TPdfViewer::View()
{
    if (!QFileInfo(FPDFFileName).isFile()) {
        // The panel never goes on showing another paper's document under this caption.
        CloseDocument();
        ShowCaption(QStringLiteral("pdf was not found"));
        return;
    }
    if (FPDFFileName != FLastFile || FDocument->status() != QPdfDocument::Status::Ready) {
        CloseDocument();
        if (FDocument->load(FPDFFileName) != QPdfDocument::Error::None) {
            FDocument->close();
            ShowCaption(QStringLiteral("pdf is not available"));
            return;
        }
        FView->setDocument(FDocument);
        ApplyZoom();
        FLastFile = FPDFFileName;
        FPage = std::clamp(FPageOfFile.value(FLastFile, 0), 0, PageCount() - 1);
        ScrollToPage(FPage);
        // The text being looked for is looked for in the new document too.
        if (!FFindField->text().isEmpty())
            Find(FFindField->text());
    }
    FStack->setCurrentWidget(FView);
    UpdateControls();
}

void TPdfViewer::Clear()
{
    CloseDocument();
    ShowCaption(QStringLiteral("pdf is not available"));
}

void TPdfViewer::CloseDocument()
{
    if (!FLastFile.isEmpty())
        FPageOfFile.insert(FLastFile, FPage);
    FSearch->setSearchString(QString());
    FHit = -1;
    FView->setDocument(nullptr);
    FDocument->close(); // the file is free to be moved or deleted
    FLastFile.clear();
    FPage = 0;
    UpdateControls();
}

void TPdfViewer::ShowCaption(const QString &caption)
{
    FCaption->setText(caption);
    FStack->setCurrentWidget(FCaption);
    UpdateControls();
}

QString TPdfViewer::Caption() const
{
    return FCaption->text();
}

bool TPdfViewer::IsShowingDocument() const
{
    return FStack->currentWidget() == FView && FDocument->status() == QPdfDocument::Status::Ready;
}

int TPdfViewer::PageCount() const
{
    return FDocument->status() == QPdfDocument::Status::Ready ? FDocument->pageCount() : 0;
}

// Where the view puts a page, before scrolling: the pages one below the other at the zoom, their sizes rounded
// to whole pixels, each centred, with the view's margins and spacing (as QPdfView lays them out; its layout
// is not public).
QRect TPdfViewer::DocumentPageRect(int page, QSize viewport) const
{
    const int count = PageCount();
    if (page < 0 || page >= count)
        return {};
    const qreal resolution = ScreenResolution();
    const QMargins margins = FView->documentMargins();
    if (!viewport.isValid())
        viewport = FView->viewport()->size();
    const auto sizeOf = [&](int p) {
        const QSizeF points = FDocument->pagePointSize(p);
        switch (FView->zoomMode()) {
        case QPdfView::ZoomMode::Custom:
            return QSizeF(points * resolution * FView->zoomFactor()).toSize();
        case QPdfView::ZoomMode::FitToWidth: {
            const QSize size = QSizeF(points * resolution).toSize();
            return size * (qreal(viewport.width() - margins.left() - margins.right()) / qreal(size.width()));
        }
        case QPdfView::ZoomMode::FitInView:
            return QSizeF(points * resolution)
                .toSize()
                .scaled(viewport + QSize(-margins.left() - margins.right(), -FView->pageSpacing()), Qt::KeepAspectRatio);
        }
        return QSize();
    };
    int totalWidth = 0;
    int y = margins.top();
    QSize wanted;
    for (int p = 0; p < count; ++p) {
        const QSize size = sizeOf(p);
        totalWidth = std::max(totalWidth, size.width());
        if (p < page)
            y += size.height() + FView->pageSpacing();
        else if (p == page)
            wanted = size;
    }
    totalWidth += margins.left() + margins.right();
    const int x = (std::max(totalWidth, viewport.width()) - wanted.width()) / 2;
    return QRect(QPoint(x, y), wanted);
}

QRect TPdfViewer::PageRect(int page) const
{
    return DocumentPageRect(page).translated(-FView->horizontalScrollBar()->value(), -FView->verticalScrollBar()->value());
}

qreal TPdfViewer::EffectiveZoom() const
{
    if (PageCount() == 0)
        return FView->zoomFactor();
    const qreal points = FDocument->pagePointSize(FPage).width();
    return points > 0 ? DocumentPageRect(FPage).width() / (points * ScreenResolution()) : FView->zoomFactor();
}

void TPdfViewer::GoToPage(int page)
{
    if (PageCount() == 0)
        return;
    GoElsewhere();
    FPage = std::clamp(page, 0, PageCount() - 1);
    ScrollToPage(FPage);
    UpdateControls();
}

void TPdfViewer::ScrollToPage(int page, qreal yInPage)
{
    const QRect rect = DocumentPageRect(page);
    if (rect.isNull())
        return;
    // The page was chosen, not scrolled to: it stays the page shown even when the last pages cannot reach the
    // top. (The bar's signal still goes out: the view scrolls by it.)
    FChoosingPage = true;
    FView->verticalScrollBar()->setValue(int(rect.top() - FView->documentMargins().top() + yInPage));
    FChoosingPage = false;
    FOverlay->update();
}

// The page shown is the one holding most of the view (the first of equals).
void TPdfViewer::Scrolled()
{
    FOverlay->update();
    if (FLayoutPending || FChoosingPage || PageCount() == 0)
        return;
    const QRect shown = FView->viewport()->rect();
    int best = FPage, bestHeight = -1;
    for (int page = 0; page < PageCount(); ++page) {
        const QRect rect = PageRect(page);
        if (rect.top() > shown.bottom())
            break;
        const int height = rect.intersected(shown).height();
        if (height > bestHeight) {
            best = page;
            bestHeight = height;
        }
    }
    if (best != FPage) {
        FPage = best;
        UpdateControls();
    }
}

void TPdfViewer::KeepPageAfterLayout(QSize laidOutFor)
{
    if (PageCount() == 0 || FLayoutPending)
        return;
    // The view lays its pages out when it handles the change; the place in the page is brought back after
    // that, unless the user or a command went elsewhere meanwhile. The place is read in the layout the view
    // shows now (for a resize, the one of the size before).
    const QRect page = DocumentPageRect(FPage, laidOutFor)
                           .translated(-FView->horizontalScrollBar()->value(), -FView->verticalScrollBar()->value());
    const qreal down = page.height() > 0 ? std::max(0, FView->documentMargins().top() - page.top()) / qreal(page.height()) : 0;
    FLayoutPending = true;
    const int generation = FLayoutGeneration;
    QTimer::singleShot(0, this, [this, down, generation] {
        FLayoutPending = false;
        if (PageCount() > 0 && generation == FLayoutGeneration)
            ScrollToPage(FPage, down * DocumentPageRect(FPage).height());
    });
}

// A place chosen on purpose (a page, a hit) wins over one being brought back after a new layout.
void TPdfViewer::GoElsewhere()
{
    ++FLayoutGeneration;
    FLayoutPending = false;
}

void TPdfViewer::SetZoom(qreal factor)
{
    KeepPageAfterLayout(); // the place is taken before the view lays its pages out anew
    FView->setZoomMode(QPdfView::ZoomMode::Custom);
    FView->setZoomFactor(std::clamp(factor, MinZoom, MaxZoom));
    UpdateControls();
}

void TPdfViewer::ZoomIn()
{
    SetZoom(EffectiveZoom() * ZoomStep);
}

void TPdfViewer::ZoomOut()
{
    SetZoom(EffectiveZoom() / ZoomStep);
}

void TPdfViewer::FitWidth()
{
    KeepPageAfterLayout();
    FView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    UpdateControls();
}

void TPdfViewer::FitPage()
{
    KeepPageAfterLayout();
    FView->setZoomMode(QPdfView::ZoomMode::FitInView);
    UpdateControls();
}

void TPdfViewer::Find(const QString &text)
{
    FHit = -1;
    if (FFindField->text() != text)
        FFindField->setText(text);
    FSearch->setSearchString(PageCount() > 0 ? text : QString());
    UpdateControls();
    FOverlay->update();
}

int TPdfViewer::HitCount() const
{
    return FSearch->searchString().isEmpty() ? 0 : FSearch->rowCount(QModelIndex());
}

void TPdfViewer::FindNext()
{
    if (HitCount() == 0)
        return;
    FHit = (FHit + 1) % HitCount();
    ShowHit();
}

void TPdfViewer::FindPrevious()
{
    if (HitCount() == 0)
        return;
    FHit = (FHit <= 0 ? HitCount() : FHit) - 1;
    ShowHit();
}

QList<QRectF> TPdfViewer::HitRects(int hit) const
{
    QList<QRectF> rects;
    if (hit < 0 || hit >= HitCount())
        return rects;
    const QPdfLink link = FSearch->resultAtIndex(hit);
    const QRect page = PageRect(link.page());
    const qreal points = FDocument->pagePointSize(link.page()).width();
    if (page.isNull() || points <= 0)
        return rects;
    const qreal scale = page.width() / points;
    for (const QRectF &area : link.rectangles())
        rects.append(QRectF(page.topLeft() + area.topLeft() * scale, area.size() * scale));
    return rects;
}

// The current hit is brought into the view: its page, scrolled so that the hit stands a third down the view.
void TPdfViewer::ShowHit()
{
    if (FHit < 0 || FHit >= HitCount())
        return;
    const QPdfLink link = FSearch->resultAtIndex(FHit);
    const QList<QRectF> rects = HitRects(FHit);
    GoElsewhere();
    FPage = link.page();
    if (!rects.isEmpty()) {
        const QRect shown = FView->viewport()->rect();
        if (!shown.contains(rects.front().toAlignedRect())) {
            const qreal yInPage = rects.front().top() - PageRect(FPage).top() - shown.height() / 3.0
                + FView->documentMargins().top();
            ScrollToPage(FPage, std::max<qreal>(0, yInPage));
        }
        QScrollBar *across = FView->horizontalScrollBar();
        const QRectF hit = HitRects(FHit).front();
        if (hit.left() < 0 || hit.right() > shown.width())
            across->setValue(across->value() + int(hit.center().x() - shown.width() / 2.0));
    }
    UpdateControls();
    FOverlay->update();
}

void TPdfViewer::UpdateControls()
{
    const int count = PageCount();
    const bool shown = count > 0 && FStack->currentWidget() == FView;
    for (QAction *action : FToolBar->actions())
        action->setEnabled(shown);
    if (!FPageField->isModified() || !shown) // not while the user types a page
        FPageField->setText(shown ? QString::number(FPage + 1) : QString());
    FPageTotal->setText(shown ? QStringLiteral("of %1").arg(count) : QString());
    FPrevious->setEnabled(shown && FPage > 0);
    FNext->setEnabled(shown && FPage < count - 1);
    FFitWidth->setChecked(FView->zoomMode() == QPdfView::ZoomMode::FitToWidth);
    FFitPage->setChecked(FView->zoomMode() == QPdfView::ZoomMode::FitInView);
    if (FSearch->searchString().isEmpty())
        FFindResult->clear();
    else if (HitCount() == 0)
        FFindResult->setText(QStringLiteral("not found"));
    else
        FFindResult->setText(QStringLiteral("%1 of %2").arg(FHit + 1).arg(HitCount()));
}

bool TPdfViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (FView && watched == FView->viewport()) {
        if (event->type() == QEvent::Resize) {
            FOverlay->setGeometry(FView->viewport()->rect());
            KeepPageAfterLayout(static_cast<QResizeEvent *>(event)->oldSize());
        } else if (event->type() == QEvent::Wheel) {
            // Ctrl+wheel zooms in steps of a tenth, as readers expect.
            auto *wheel = static_cast<QWheelEvent *>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                SetZoom(EffectiveZoom() * (wheel->angleDelta().y() > 0 ? 1.1 : 1 / 1.1));
                return true;
            }
        }
    } else if (watched == FFindField && event->type() == QEvent::KeyPress) {
        // Shift+Enter goes back through the hits; Escape leaves the find.
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ShiftModifier)) {
            FindPrevious();
            return true;
        }
        if (key->key() == Qt::Key_Escape && !FFindField->text().isEmpty()) {
            Find(QString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
