#pragma once

#include "csl/CslCatalog.h"
#include "csl/CslStyle.h"
#include "records/LibraryRecords.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class TUserPrompts;

// "More styles…": every installed CSL style in a list that a search narrows (title, short title, field, format),
// with the current paper previewed in the chosen style as the bibliography and the in-text citation show it.
// The user's own .csl files are added (copied into the own folder) and removed here; the language of the terms
// for styles without their own is chosen here too.
class TfrmCslStyles final : public QDialog
{
    Q_OBJECT

public:
    TfrmCslStyles(const QString &ownFolder, TUserPrompts &prompts, QWidget *parent = nullptr);

    // The paper previewed; none shows a sample article.
    void SetPreviewPaper(TPaperRecord *paper);
    void SetLocale(const QString &locale);
    QString Locale() const;
    // Selects a style by name (and shows it in the list, clearing a search that hides it).
    void Select(const QString &name);
    // The style chosen, by name; empty when none is.
    QString Chosen() const;

    void Search(const QString &words);
    void AddOwnStyle();
    void RemoveOwnStyle();

    QTreeWidget *List() const { return FList; }
    QTextBrowser *Preview() const { return FPreview; }
    QLabel *Missing() const { return FMissing; }
    // The time the last preview took, loading the style included (ms).
    qint64 LastPreviewMs() const { return FLastPreviewMs; }

private:
    void Rescan();
    void UpdatePreview();

    QString FOwnFolder;
    TUserPrompts &FPrompts;
    TCslCatalog FCatalog;
    TCslStyle FStyle;
    QString FLoadedKey; // the style and locale FStyle holds
    TPaperRecord *FPaper = nullptr;
    TPaperRecord FSample;
    QLineEdit *FSearch;
    QTreeWidget *FList;
    QTextBrowser *FPreview;
    QComboBox *FLocale;
    QLabel *FMissing;
    QPushButton *FRemove;
    qint64 FLastPreviewMs = 0;
};
