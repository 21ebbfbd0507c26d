/*
 * Lays out a scrolling search form and turns what it holds into a list of papers. One helper
 * creates every line edit: it names the edit, stores it in FFields and wires Enter to the window's
 * search command. Field later finds an edit by that name, and Search reads each value through
 * Field. Clear empties every line edit and unticks the review box. Search uses the database's
 * field query, the full-text index, or both intersected.
 */
#include "library/SearchForm.h"

#include "library/DataModule.h"
#include "library/SearchBuilders.h"
#include "mainwindow/Commands.h"
#include "search/SearchIndex.h"
#include "shell/VarnelError.h"

#include <QAction>
#include <QCheckBox>
#include <QHash>
#include <QSet>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TSearchForm::TSearchForm(QAction *searchCommand, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("SearchForm"));
    auto *form = new QWidget;
    auto *grid = new QGridLayout(form);
    // Enter in any field triggers the same command as the Search button, so a search can start
    // from whichever field holds the cursor.
    const auto field = [this, searchCommand](const char *name) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        connect(edit, &QLineEdit::returnPressed, searchCommand, &QAction::trigger);
        FFields << edit;
        return edit;
    };
    // Short fields share a row: ID, Year and Added; Volume and Issue.
    const auto row = [&grid](int at, const char *caption, QWidget *wide) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption)), at, 0);
        grid->addWidget(wide, at, 1, 1, 5);
    };
    row(0, "Title", field("Title"));
    grid->addWidget(new QLabel(QStringLiteral("ID")), 1, 0);
    grid->addWidget(field("ID"), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Year")), 1, 2);
    grid->addWidget(field("Year"), 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Added")), 1, 4);
    FAdded = new QComboBox;
    FAdded->setEditable(true);
    FAdded->addItems({QStringLiteral("Today"), QStringLiteral("Past 3 days"), QStringLiteral("Past week"),
        QStringLiteral("Past 2 weeks"), QStringLiteral("Past month"), QStringLiteral("Past 3 months")});
    FAdded->setCurrentIndex(-1);
    grid->addWidget(FAdded, 1, 5);
    row(2, "Author", field("Author"));
    row(3, "Journal", field("Journal"));
    grid->addWidget(new QLabel(QStringLiteral("Volume")), 4, 0);
    grid->addWidget(field("Volume"), 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Issue")), 4, 2);
    grid->addWidget(field("Issue"), 4, 3);
    row(5, "Keywords", field("Keywords"));
    row(6, "Abstract", field("Abstract"));
    row(7, "Pages", field("Pages"));
    QLineEdit *fullText = field("FullText");
    fullText->setPlaceholderText(QStringLiteral("Titles, authors, abstracts and the text of the PDFs"));
    row(8, "Full text", fullText);
    FReview = new QCheckBox(QStringLiteral("Marked for review"));
    FReview->setObjectName(QStringLiteral("Review"));
    grid->addWidget(FReview, 9, 1, 1, 5);
    auto *buttons = new QHBoxLayout;
    auto *search = new QPushButton(QStringLiteral("Search"));
    search->setIcon(TCommands::CommandIcon(QStringLiteral("edit-find")));
    auto *clear = new QPushButton(QStringLiteral("Clear"));
    connect(search, &QPushButton::clicked, searchCommand, &QAction::trigger);
    connect(clear, &QPushButton::clicked, this, [this] {
        for (QLineEdit *edit : FFields)
            edit->clear();
        FReview->setChecked(false);
    });
    buttons->addWidget(search);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    grid->addLayout(buttons, 10, 0, 1, 6);
    // Row 11 stays empty and takes the spare height, so the rows stay packed at the top. Only the
    // edit columns 1, 3 and 5 stretch, so the labels keep their natural width.
    grid->setRowStretch(11, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(form);
}

// This is a linear search by object name that returns nullptr for an unknown name. Search uses the
// result without a null check, so every name it asks for must be one the constructor gave.
QLineEdit *TSearchForm::Field(const QString &name) const
{
    for (QLineEdit *edit : FFields)
        if (edit->objectName() == name)
            return edit;
    return nullptr;
}

void TSearchForm::Search(TdmMain &dm, TSearchIndex *index, TPapers &papers) const
{
    const auto text = [this](const char *name) { return Field(QString::fromLatin1(name))->text(); };
    const TSearchFields fields {text("ID"), text("Author"), text("Journal"), text("Title"), text("Year"),
        text("Volume"), text("Issue"), text("Pages"), text("Keywords"), text("Abstract"), FAdded->currentText(),
        FAdded->currentIndex(), FReview->isChecked()};
    const QString fullText = text("FullText").trimmed();
    // The statement is built only to learn whether the paper fields and the review mark say
    // anything; the statement text itself is discarded.
    const bool byFields = !BuildSearchStatement(fields, QDateTime::currentDateTime()).isEmpty();
    papers.clear();
    // With only Title "graph", the database runs and the method returns below. With only full text
    // "graph", the database is skipped and the index alone answers. With both, the database runs
    // first and the index then filters its result.
    if (byFields || fullText.isEmpty()) {
        dm.Search(fields);
        dm.GetPapers(papers);
    }
    if (fullText.isEmpty())
        return;
    if (!index)
        throw EVarnelError(QStringLiteral("The search index is not open"));
    QString error;
    // The largest int as limit keeps every hit, so filtering and ranking see the index's whole
    // answer.
    const QList<TSearchHit> hits = index->Search(fullText, std::numeric_limits<int>::max(), false, &error);
    if (!error.isEmpty())
        throw EVarnelError(QStringLiteral("The full text search \"%1\" cannot be read: %2").arg(fullText, error));
    QList<int> ids;
    for (const TSearchHit &hit : hits)
        ids << hit.PaperID;
    if (byFields) {
        // The papers of the fields that the index finds too, in the fields' order.
        const QSet<int> found(ids.begin(), ids.end());
        std::erase_if(papers, [&found](const auto &paper) { return !found.contains(paper->ID); });
        return;
    }
    // Best first.
    TPapers loaded;
    dm.GetPapersById(ids, loaded);
    // Each ID's position in the hit list is its rank. With hits 7, 3, 9 the ranks are 0, 1, 2, and
    // the loaded papers are sorted into that order whatever order the database returned. A
    // repeated ID keeps the rank of its last hit, because insert replaces.
    QHash<int, qsizetype> rank;
    for (qsizetype i = 0; i < ids.size(); ++i)
        rank.insert(ids[i], i);
    std::sort(loaded.begin(), loaded.end(), [&rank](const auto &a, const auto &b) { return rank.value(a->ID) < rank.value(b->ID); });
    papers = std::move(loaded);
}
