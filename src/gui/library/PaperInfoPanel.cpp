/*
 * Shows one paper's authors, title, citation line, address link and abstract in a grid of six
 * labels, and empties them on Clear. SetBookInfo writes the texts and keeps the plain address in
 * FUrlText, because the link label holds HTML rather than the address itself. Each label has a
 * context menu with one action, and CopyLabelText copies the label's text, or the plain address
 * for the link label.
 */
#include "library/PaperInfoPanel.h"

#include "views/PaperCells.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QMenu>

TPaperInfoPanel::TPaperInfoPanel(QWidget *parent)
    : QWidget(parent)
    , FAuthors(new QLabel(this))
    , FTitle(new QLabel(this))
    , FJournal(new QLabel(this))
    , FURL(new QLabel(this))
    , FAbstract(new QLabel(this))
    , FID(new QLabel(QStringLiteral("Ref00"), this))
{
    setMinimumHeight(150);
    QFont bold = FTitle->font();
    bold.setBold(true);
    FTitle->setFont(bold);
    FTitle->setWordWrap(true);
    FID->setFont(bold);
    FID->setAlignment(Qt::AlignRight | Qt::AlignTop);
    FURL->setTextFormat(Qt::RichText);
    FURL->setOpenExternalLinks(true);
    FAbstract->setWordWrap(true);
    FAbstract->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FAuthors->setWordWrap(true);
    FJournal->setWordWrap(true);
    // Authors and the reference label share row 0, and the other labels span both columns. Row 4,
    // the abstract, takes the spare height, and column 0 takes the spare width, which keeps the
    // reference label pressed to the right.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(5, 0, 5, 5);
    layout->addWidget(FAuthors, 0, 0);
    layout->addWidget(FID, 0, 1);
    layout->addWidget(FTitle, 1, 0, 1, 2);
    layout->addWidget(FJournal, 2, 0, 1, 2);
    layout->addWidget(FURL, 3, 0, 1, 2);
    layout->addWidget(FAbstract, 4, 0, 1, 2);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(0, 1);
    for (QLabel *label : {FAuthors, FTitle, FJournal, FURL, FAbstract, FID}) {
        // The link label keeps the rich-text format set above.
        if (label != FURL)
            label->setTextFormat(Qt::PlainText); // a title holding "<b>" is a title, not markup
        // The link label reacts only to link clicks; the others allow selecting their text.
        label->setTextInteractionFlags(label == FURL ? Qt::LinksAccessibleByMouse : Qt::TextSelectableByMouse);
        // However long an author list, citation line or address, the panel never widens the window: text wraps,
        // and what cannot wrap (an address) is cut at the panel's edge.
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QLabel::customContextMenuRequested, this, [this, label](const QPoint &at) {
            // The menu lives on the stack: exec blocks until it closes, then the menu is
            // destroyed.
            QMenu menu;
            menu.addAction(QStringLiteral("Copy to Clipboard"), this, [this, label] { CopyLabelText(label); });
            menu.exec(label->mapToGlobal(at));
        });
    }
}

void TPaperInfoPanel::SetBookInfo(int, QChar AType, const QString &Authors, const QString &Title,
    const QString &Journal, const QString &Abbrv, const QString &Vol, const QString &Issue, const QString &Pages,
    const QString &Year, const QString &URL, const QString &Abs, const QString &)
{
    FTitle->setText(Title);
    FAuthors->setText(Authors);
    // The journal line is composed by CitationLine from the paper's type and the citation parts.
    FJournal->setText(CitationLine(AType, Journal, Abbrv, Vol, Issue, Pages, Year));
    FUrlText = URL;
    FURL->setToolTip(URL);
    FURL->setText(URL.isEmpty()
            ? QString()
            : QStringLiteral("<a href=\"%1\">%2</a>").arg(URL.toHtmlEscaped(), URL.toHtmlEscaped()));
    FAbstract->setText(Abs);
    // The reference label is emptied for every paper shown.
    FID->clear();
}

void TPaperInfoPanel::Clear()
{
    for (QLabel *label : {FAuthors, FTitle, FJournal, FURL, FAbstract, FID})
        label->clear();
    FUrlText.clear();
}

void TPaperInfoPanel::CopyLabelText(QLabel *label) const
{
    // The link label's text is HTML, so the address kept by SetBookInfo is copied instead.
    QApplication::clipboard()->setText(label == FURL ? FUrlText : label->text());
}
