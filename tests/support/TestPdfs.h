#pragma once

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>

// A PDF written here (its text is real text, as a publisher's PDF has): one page per text given, the text
// wrapped across the page, and the title in the document information when given. Needs a QGuiApplication.
inline bool WriteTestPdf(const QString &file, const QStringList &pages, const QString &title = QString())
{
    QPdfWriter writer(file);
    // At a high resolution glyphs sit where the font puts them, so that a reader of the text sees words and
    // lines (at 72 dpi small text is placed glyph by glyph and read back as one glyph a line).
    writer.setResolution(1200);
    if (!title.isEmpty())
        writer.setTitle(title);
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    QFont font = painter.font();
    font.setPointSize(11);
    painter.setFont(font);
    const QRect area(0, 0, writer.width(), writer.height());
    for (qsizetype page = 0; page < pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawText(area, Qt::TextWordWrap, pages[page]);
    }
    return painter.end();
}
