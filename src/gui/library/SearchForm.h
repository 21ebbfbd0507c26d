#pragma once

#include <QList>
#include <QScrollArea>

#include "records/LibraryRecords.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class TdmMain;
class TSearchIndex;

// The search page's "Search Query" form: a field per paper field, "Added" as a period, the "Search" and
// "Clear" buttons. Enter in a field or "Search" triggers the window's search command; the form then runs its
// query on the library. A small details pane scrolls the form rather than pressing its rows onto each other.
class TSearchForm final : public QScrollArea
{
    Q_OBJECT

public:
    explicit TSearchForm(QAction *searchCommand, QWidget *parent = nullptr);

    // A field by its name ("Title", "ID", "Year", "Author", "Journal", "Volume", "Issue", "Keywords",
    // "Abstract", "Pages", "FullText"); none for another name.
    QLineEdit *Field(const QString &name) const;
    QCheckBox *ReviewBox() const { return FReview; }
    // The papers of the fields filled in: the library's statement for the paper fields and the review mark, the
    // search index for "Full text" (everything, PDF text included, ranked best first when it is the only field).
    // Raises EVarnelError for a field it cannot take.
    void Search(TdmMain &dm, TSearchIndex *index, TPapers &papers) const;

private:
    QList<QLineEdit *> FFields;
    QComboBox *FAdded = nullptr;
    QCheckBox *FReview = nullptr;
};
