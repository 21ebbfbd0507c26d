#pragma once

#include <QString>

// What a PDF file tells of itself: its document information and the text of its pages.
struct TPdfContent
{
    bool Ok = false;
    QString Error; // why the file could not be read (when not Ok)
    QString Title, Author, Subject, Keywords;
    int Pages = 0;
    QString Text; // the pages read, one after another, a blank line between pages
};

// Reads the file's information and the text of its first maxPages pages (all with -1). Safe on any thread.
TPdfContent ReadPdfContent(const QString &fileName, int maxPages = -1);
