#pragma once

#include <QList>
#include <QScrollArea>

class QAction;
class QComboBox;
class QLineEdit;
class TdmMain;

// The search page's "Search Query" form: a field per paper field, "Added" as a period, the "Search" and
// "Clear" buttons. Enter in a field or "Search" triggers the window's search command; the form then runs its
// query on the library. A small details pane scrolls the form rather than pressing its rows onto each other.
class TSearchForm final : public QScrollArea
{
    Q_OBJECT

public:
    explicit TSearchForm(QAction *searchCommand, QWidget *parent = nullptr);

    // A field by its name ("Title", "ID", "Year", "Author", "Journal", "Volume", "Issue", "Keywords",
    // "Abstract", "Pages"); none for another name.
    QLineEdit *Field(const QString &name) const;
    // The library's search by the fields filled in; its papers are then the library's current list. Raises
    // EVarnelError for a field it cannot take.
    void Search(TdmMain &dm) const;

private:
    QList<QLineEdit *> FFields;
    QComboBox *FAdded = nullptr;
};
