/*
 * Opens a PDF with Qt PDF and returns its document information and page text. When loading fails,
 * it returns only a worded reason, with Ok left false.
 */
#include "PdfContent.h"

#include <QPdfDocument>
#include <QPdfSelection>

TPdfContent ReadPdfContent(const QString &fileName, int maxPages)
{
    TPdfContent content;
    QPdfDocument document;
    const QPdfDocument::Error error = document.load(fileName);
    if (error != QPdfDocument::Error::None) {
        switch (error) {
        case QPdfDocument::Error::FileNotFound: content.Error = QStringLiteral("the file is not there"); break;
        case QPdfDocument::Error::IncorrectPassword: content.Error = QStringLiteral("the file is locked by a password"); break;
        case QPdfDocument::Error::UnsupportedSecurityScheme: content.Error = QStringLiteral("the file's protection is not supported"); break;
        default: content.Error = QStringLiteral("the file is not a PDF that can be read");
        }
        return content;
    }
    content.Ok = true;
    const auto info = [&document](QPdfDocument::MetaDataField field) {
        // simplified() collapses runs of whitespace, newlines included, to single blanks and trims
        // both ends.
        return document.metaData(field).toString().simplified();
    };
    content.Title = info(QPdfDocument::MetaDataField::Title);
    content.Author = info(QPdfDocument::MetaDataField::Author);
    content.Subject = info(QPdfDocument::MetaDataField::Subject);
    content.Keywords = info(QPdfDocument::MetaDataField::Keywords);
    content.Pages = document.pageCount();
    // A negative maxPages reads every page. Otherwise, maxPages 3 on a 10-page file reads pages 0
    // to 2, joined by blank lines, and 0 reads none while Ok stays true.
    const int pages = maxPages < 0 ? content.Pages : std::min(maxPages, content.Pages);
    for (int page = 0; page < pages; ++page) {
        if (page)
            content.Text += QLatin1String("\n\n");
        content.Text += document.getAllText(page).text();
    }
    return content;
}
