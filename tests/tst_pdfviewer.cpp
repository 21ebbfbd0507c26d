#include "mainwindow/InfoPopup.h"
#include "viewer/PdfViewer.h"

#include <QApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolBar>
#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The viewer panel on real PDF files written here, and the progress popup and busy cursor.
class TestPdfViewer : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    QString WritePdf(const QString &name, int pages)
    {
        const QString file = FDir.filePath(name);
        QPdfWriter writer(file);
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(100, 100, QStringLiteral("Page %1 of %2").arg(page + 1).arg(name));
        }
        return file;
    }

    // Pages of large words: "Page N" on each, "needle" on the pages named.
    QString WriteWordsPdf(const QString &name, int pages, const QList<int> &needlePages)
    {
        const QString file = FDir.filePath(name);
        QPdfWriter writer(file);
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPixelSize(36);
        painter.setFont(font);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(60, 100, QStringLiteral("Page %1").arg(page + 1));
            if (needlePages.contains(page))
                painter.drawText(200, 500, QStringLiteral("needle"));
        }
        return file;
    }

    // Dark pixels (drawn text) of the viewer's view inside an area of its viewport.
    static int DarkPixels(const TPdfViewer &viewer, const QRect &area)
    {
        const QImage image = viewer.PdfView()->viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QPoint at(int(x * ratio), int(y * ratio));
                if (image.rect().contains(at) && qGray(image.pixel(at)) < 90)
                    ++dark;
            }
        return dark;
    }

private Q_SLOTS:
    // One document per panel: the same file again is only shown again, another file gets a fresh document,
    // a missing file says so, and Clear lets go of the file.
    void showsReusesAndReleases()
    {
        const QString first = WritePdf(QStringLiteral("first.pdf"), 2);
        const QString second = WritePdf(QStringLiteral("second.pdf"), 3);
        TPdfViewer viewer;
        QCOMPARE(viewer.Caption(), QStringLiteral("pdf is not available"));
        QPdfDocument *document = viewer.PdfView()->document();
        QVERIFY(!document);

        viewer.SetPdfFileName(first);
        viewer.View();
        QVERIFY(viewer.IsShowingDocument());
        document = viewer.PdfView()->document();
        QCOMPARE(document->pageCount(), 2);
        QSignalSpy loads(document, &QPdfDocument::statusChanged);
        viewer.View();
        QCOMPARE(loads.count(), 0); // the same file is not read again
        QVERIFY(viewer.IsShowingDocument());

        viewer.SetPdfFileName(second);
        viewer.View();
        QCOMPARE(viewer.PdfView()->document()->pageCount(), 3);
        QCOMPARE(viewer.LastFile(), second);

        viewer.SetPdfFileName(FDir.filePath(QStringLiteral("missing.pdf")));
        viewer.View();
        QVERIFY(!viewer.IsShowingDocument());
        QCOMPARE(viewer.Caption(), QStringLiteral("pdf was not found"));

        viewer.SetPdfFileName(first);
        viewer.View();
        viewer.Clear();
        QVERIFY(!viewer.IsShowingDocument());
        QCOMPARE(viewer.Caption(), QStringLiteral("pdf is not available"));
        QCOMPARE(document->status(), QPdfDocument::Status::Null);
        QVERIFY(viewer.LastFile().isEmpty());
    }

    // A file that is no PDF is not shown.
    void brokenFile()
    {
        const QString file = FDir.filePath(QStringLiteral("page.pdf"));
        QFile html(file);
        QVERIFY(html.open(QIODevice::WriteOnly));
        html.write("<html><body>Access denied</body></html>");
        html.close();
        TPdfViewer viewer;
        viewer.SetPdfFileName(file);
        viewer.View();
        QVERIFY(!viewer.IsShowingDocument());
        QCOMPARE(viewer.Caption(), QStringLiteral("pdf is not available"));
    }

    // The viewer parameters' zoom is the panel's starting zoom; fit width without one.
    void zoom_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("factor");
        QTest::newRow("default") << QStringLiteral("-restrict -zoom \"fit width\"")
                                 << int(QPdfView::ZoomMode::FitToWidth) << 0.0;
        QTest::newRow("page") << QStringLiteral("-zoom \"fit page\"") << int(QPdfView::ZoomMode::FitInView) << 0.0;
        QTest::newRow("percent") << QStringLiteral("-zoom 150") << int(QPdfView::ZoomMode::Custom) << 1.5;
        QTest::newRow("none") << QString() << int(QPdfView::ZoomMode::FitToWidth) << 0.0;
    }

    void zoom()
    {
        QFETCH(QString, params);
        QFETCH(int, mode);
        QFETCH(double, factor);
        TPdfViewer viewer;
        viewer.Setup(QStringLiteral("/usr/bin/reader"), QStringLiteral("/tmp/"), params);
        QCOMPARE(int(viewer.PdfView()->zoomMode()), mode);
        if (factor > 0)
            QCOMPARE(viewer.PdfView()->zoomFactor(), factor);
    }

    // The toolbar on a shown panel: "n of N" and the jumps, the zoom commands keep the page, find highlights
    // its hits over the drawn words and walks through them, and a file opens again at the page it was left at.
    void toolbar()
    {
        const QString long_ = WriteWordsPdf(QStringLiteral("long.pdf"), 5, {1, 3});
        const QString other = WriteWordsPdf(QStringLiteral("other.pdf"), 2, {});
        TPdfViewer viewer;
        viewer.resize(520, 420);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QVERIFY(!viewer.PageField()->isEnabled()); // nothing to page through yet
        viewer.SetPdfFileName(long_);
        viewer.View();
        QCOMPARE(viewer.PageTotal()->text(), QStringLiteral("of 5"));
        QCOMPARE(viewer.PageField()->text(), QStringLiteral("1"));
        const int margin = viewer.PdfView()->documentMargins().top();
        const auto pageOnTop = [&](int page) {
            const QRect rect = viewer.PageRect(page);
            return viewer.CurrentPage() == page && rect.top() == margin;
        };

        // The field jumps; previous and next step; a scroll by the user changes the page shown.
        viewer.PageField()->setFocus();
        viewer.PageField()->setText(QStringLiteral("3"));
        QTest::keyClick(viewer.PageField(), Qt::Key_Return);
        QVERIFY(pageOnTop(2));
        viewer.GoToPage(viewer.CurrentPage() + 1);
        QVERIFY(pageOnTop(3));
        viewer.GoToPage(99);
        QVERIFY(pageOnTop(4) || viewer.CurrentPage() == 4); // the last page may not reach the top
        QCoreApplication::processEvents(); // the view's layout after showing the file is done
        QScrollBar *bar = viewer.PdfView()->verticalScrollBar();
        bar->setValue(viewer.PageRect(1).top() + bar->value() - margin);
        QCOMPARE(viewer.CurrentPage(), 1);
        QCOMPARE(viewer.PageField()->text(), QStringLiteral("2"));

        // Zoom in from fit width: a quarter larger, the same page on top; fit page shows the whole page.
        const qreal fitted = viewer.EffectiveZoom();
        QVERIFY(fitted > 0.3);
        viewer.ZoomIn();
        QCOMPARE(viewer.PdfView()->zoomMode(), QPdfView::ZoomMode::Custom);
        QVERIFY2(std::abs(viewer.EffectiveZoom() - fitted * 1.25) < 0.02, qPrintable(QString::number(viewer.EffectiveZoom())));
        QTRY_VERIFY(pageOnTop(1));
        viewer.ZoomOut();
        QVERIFY(std::abs(viewer.EffectiveZoom() - fitted) < 0.02);
        viewer.FitPage();
        QTRY_VERIFY(pageOnTop(1));
        QVERIFY(viewer.PageRect(1).height() <= viewer.PdfView()->viewport()->height());
        viewer.FitWidth();
        QTRY_VERIFY(pageOnTop(1));

        // Find: the hits are where the word is drawn, the first one shown; next and previous go round.
        viewer.GoToPage(4);
        viewer.Find(QStringLiteral("needle"));
        QTRY_COMPARE(viewer.HitCount(), 2);
        QCOMPARE(viewer.FindResult()->text(), QStringLiteral("1 of 2"));
        QCOMPARE(viewer.CurrentPage(), 1);
        const auto hitRect = [&viewer](int index) { return viewer.HitRects(index).front().toAlignedRect(); };
        // The letters, once the page is drawn (slow under sanitizers and load); said where things were if not.
        const auto where = [&viewer, &hitRect] {
            const QRect hit = hitRect(viewer.CurrentHit()), page = viewer.PageRect(viewer.CurrentPage());
            return QStringLiteral("hit %1,%2 %3x%4, page %5 at %6,%7 %8x%9, viewport %10x%11, dark %12")
                .arg(hit.x()).arg(hit.y()).arg(hit.width()).arg(hit.height()).arg(viewer.CurrentPage())
                .arg(page.x()).arg(page.y()).arg(page.width()).arg(page.height())
                .arg(viewer.PdfView()->viewport()->width()).arg(viewer.PdfView()->viewport()->height())
                .arg(DarkPixels(viewer, viewer.PdfView()->viewport()->rect()));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(DarkPixels(viewer, hitRect(0)) > 20, qPrintable(where()), 30000);
        QRect hit = hitRect(0);
        QVERIFY(viewer.PdfView()->viewport()->rect().contains(hit));
        const QImage shown = viewer.PdfView()->viewport()->grab().toImage();
        const QColor wash = shown.pixelColor(hit.center() * shown.devicePixelRatio() + QPoint(0, 0));
        QVERIFY(DarkPixels(viewer, hit.translated(0, 3 * hit.height())) == 0); // blank paper below it
        QVERIFY2(wash.blue() < wash.red() - 30 || qGray(wash.rgb()) < 90, qPrintable(wash.name())); // yellow or ink
        viewer.FindNext();
        QCOMPARE(viewer.FindResult()->text(), QStringLiteral("2 of 2"));
        QCOMPARE(viewer.CurrentPage(), 3);
        QTRY_VERIFY2_WITH_TIMEOUT(DarkPixels(viewer, hitRect(1)) > 20, qPrintable(where()), 30000);
        QVERIFY(viewer.PdfView()->viewport()->rect().contains(hitRect(1)));
        viewer.FindNext();
        QCOMPARE(viewer.FindResult()->text(), QStringLiteral("1 of 2"));
        viewer.FindPrevious();
        QCOMPARE(viewer.FindResult()->text(), QStringLiteral("2 of 2"));
        viewer.Find(QStringLiteral("haystack"));
        QTRY_COMPARE(viewer.FindResult()->text(), QStringLiteral("not found"));
        viewer.Find(QString());
        QCOMPARE(viewer.FindResult()->text(), QString());

        // Another paper's file and back: the page it was left at.
        viewer.GoToPage(3);
        viewer.SetPdfFileName(other);
        viewer.View();
        QCOMPARE(viewer.CurrentPage(), 0);
        QCOMPARE(viewer.PageTotal()->text(), QStringLiteral("of 2"));
        viewer.SetPdfFileName(long_);
        viewer.View();
        QCOMPARE(viewer.CurrentPage(), 3);
        QCOMPARE(viewer.PageField()->text(), QStringLiteral("4"));
        QTRY_VERIFY(pageOnTop(3));
        viewer.Clear();
        QVERIFY(!viewer.PageField()->isEnabled());
        QCOMPARE(viewer.PageTotal()->text(), QString());
    }

    // The popup shows and changes its text and goes away with its scope, also when the work fails; the busy
    // cursor lasts as long as the outermost scope.
    void progressPopupAndBusyCursor()
    {
        QVERIFY(InfoPopupText().isEmpty());
        SetInfoPopupText(QStringLiteral("ignored without a popup"));
        QVERIFY(InfoPopupText().isEmpty());
        try {
            const TCursorSaver busy;
            const TInfoPopupScope popup(QStringLiteral("Exporting RIS to folder ..."));
            QCOMPARE(InfoPopupText(), QStringLiteral("Exporting RIS to folder ..."));
            SetInfoPopupText(QStringLiteral("12 of 40"));
            QCOMPARE(InfoPopupText(), QStringLiteral("12 of 40"));
            {
                const TCursorSaver inner;
            }
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw std::runtime_error("failed");
        } catch (const std::runtime_error &) { }
        QVERIFY(InfoPopupText().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestPdfViewer)
#include "tst_pdfviewer.moc"
