#include "WriterDocument.h"

#include "shell/VarnelError.h"
#include "wordlink/CitationSource.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XFootnote.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/datatransfer/DataFlavor.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/datatransfer/UnsupportedFlavorException.hpp>
#include <com/sun/star/datatransfer/XTransferable.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <com/sun/star/util/XReplaceDescriptor.hpp>
#include <com/sun/star/util/XReplaceable.hpp>
#include <com/sun/star/util/XSearchDescriptor.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <csignal>
#include <functional>
#include <vector>

using namespace com::sun::star;
using rtl::OUString;
using uno::Any;
using uno::Reference;
using uno::Sequence;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace {

const char *const BibliographyField = "com.sun.star.text.textfield.Bibliography";
const char *const BibliographyMaster = "com.sun.star.text.fieldmaster.Bibliography";

OUString U(const QString &text)
{
    return OUString(reinterpret_cast<const sal_Unicode *>(text.utf16()), sal_Int32(text.size()));
}

OUString U(const char *text)
{
    return OUString::createFromAscii(text);
}

QString Q(const OUString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getStr()), text.getLength());
}

// Every call into the office: its exceptions become ours, with the office's reason.
template <class TResult> TResult Office(const std::function<TResult()> &call)
{
    try {
        return call();
    } catch (const uno::Exception &error) {
        throw EVarnelError(QStringLiteral("LibreOffice Writer: %1").arg(Q(error.Message)));
    }
}

void Office(const std::function<void()> &call)
{
    Office<int>([&] {
        call();
        return 0;
    });
}

// The process's own UNO environment, made once: the type and service registries of the installed office.
Reference<uno::XComponentContext> LocalContext()
{
    static const Reference<uno::XComponentContext> context = [] {
        if (qEnvironmentVariableIsEmpty("URE_BOOTSTRAP"))
            qputenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc");
        std::signal(SIGPIPE, SIG_IGN); // a closed connection must not end the program
        try {
            return cppu::defaultBootstrap_InitialComponentContext();
        } catch (const cppu::BootstrapException &error) {
            throw EVarnelError(QStringLiteral("LibreOffice could not be loaded: %1").arg(Q(error.getMessage())));
        }
    }();
    return context;
}

QString NotRunning(const QString &connection)
{
    return QStringLiteral("Error. LibreOffice Writer is not running!\nStart it so that it listens for Varnel, "
                          "for instance:\nsoffice --accept=\"%1;\"")
        .arg(connection);
}

// The pasted reference list: RTF bytes offered to the office without going through the clipboard.
class TRtfTransferable final : public cppu::WeakImplHelper1<datatransfer::XTransferable>
{
public:
    explicit TRtfTransferable(const QByteArray &rtf)
        : FData(reinterpret_cast<const sal_Int8 *>(rtf.constData()), sal_Int32(rtf.size()))
    { }

    Any SAL_CALL getTransferData(const datatransfer::DataFlavor &flavor) override
    {
        if (!isDataFlavorSupported(flavor))
            throw datatransfer::UnsupportedFlavorException();
        return Any(FData);
    }

    Sequence<datatransfer::DataFlavor> SAL_CALL getTransferDataFlavors() override
    {
        Sequence<datatransfer::DataFlavor> flavors(1);
        flavors.getArray()[0] = Flavor();
        return flavors;
    }

    sal_Bool SAL_CALL isDataFlavorSupported(const datatransfer::DataFlavor &flavor) override
    {
        return flavor.MimeType.startsWith("text/rtf");
    }

private:
    static datatransfer::DataFlavor Flavor()
    {
        datatransfer::DataFlavor flavor;
        flavor.MimeType = U("text/rtf");
        flavor.HumanPresentableName = U("Rich Text Format");
        flavor.DataType = cppu::UnoType<Sequence<sal_Int8>>::get();
        return flavor;
    }

    Sequence<sal_Int8> FData;
};

beans::PropertyValue Property(const char *name, const Any &value)
{
    beans::PropertyValue property;
    property.Name = U(name);
    property.Value = value;
    return property;
}

// The bibliography entry's fields of a source: an article, its authors as "Last, First; Last, First".
Sequence<beans::PropertyValue> EntryOf(const TCitationSource &source)
{
    QStringList authors;
    for (const auto &[last, first] : source.Authors)
        authors << (first.isEmpty() ? last : last + QStringLiteral(", ") + first);
    const QString pages = source.LastPage.isEmpty() ? source.FirstPage : source.FirstPage + u'-' + source.LastPage;
    const beans::PropertyValue values[]
        = {Property("Identifier", Any(U(source.Tag))), Property("BibiliographicType", Any(sal_Int16(0))), // an article
            Property("Author", Any(U(authors.join(QStringLiteral("; "))))), Property("Title", Any(U(source.Title))),
            Property("Year", Any(U(source.Year ? QString::number(source.Year) : QString()))),
            Property("Journal", Any(U(source.Journal))), Property("Pages", Any(U(pages))),
            Property("Volume", Any(U(source.Volume))), Property("Number", Any(U(source.Issue)))};
    return Sequence<beans::PropertyValue>(values, sal_Int32(std::size(values)));
}

// Where a citation that shows a CSL style's text keeps its tag: its identifier is the text shown.
const char *const StyledTagField = "Custom5";

// A citation imported from a .docx file keeps its field code as the identifier (' CITATION  "tag"'): the tag
// is the code's first argument.
QString TagOfIdentifier(QString identifier)
{
    identifier = identifier.trimmed();
    if (identifier.startsWith(QLatin1String("CITATION "))) {
        identifier = identifier.mid(9).trimmed().section(u' ', 0, 0);
        identifier.remove(u'"');
    }
    return identifier;
}

// The source a bibliography field carries (as EntryOf wrote it, or as the user filled it in).
TCitationSource SourceOfEntry(const Sequence<beans::PropertyValue> &entry)
{
    TCitationSource source;
    QString styledTag;
    for (const beans::PropertyValue &value : entry) {
        OUString text;
        value.Value >>= text;
        const QString field = Q(value.Name);
        if (field == QLatin1String(StyledTagField))
            styledTag = Q(text);
        else if (field == QLatin1String("Identifier"))
            source.Tag = TagOfIdentifier(Q(text));
        else if (field == QLatin1String("Title"))
            source.Title = Q(text);
        else if (field == QLatin1String("Year"))
            source.Year = Q(text).toInt();
        else if (field == QLatin1String("Journal"))
            source.Journal = Q(text);
        else if (field == QLatin1String("Volume"))
            source.Volume = Q(text);
        else if (field == QLatin1String("Number"))
            source.Issue = Q(text);
        else if (field == QLatin1String("Pages")) {
            const QStringList pages = Q(text).split(u'-');
            source.FirstPage = pages.value(0);
            source.LastPage = pages.value(1);
        } else if (field == QLatin1String("Author")) {
            for (const QString &author : Q(text).split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
                const qsizetype comma = author.indexOf(QLatin1String(", "));
                source.Authors.append(
                    comma < 0 ? std::pair {author, QString()} : std::pair {author.left(comma), author.mid(comma + 2)});
            }
        }
    }
    if (!styledTag.isEmpty())
        source.Tag = styledTag;
    return source;
}

// The entry's data with one field set, added when the data do not have it.
void SetEntryField(Sequence<beans::PropertyValue> &data, const char *name, const QString &value)
{
    beans::PropertyValue *values = data.getArray();
    for (sal_Int32 i = 0; i < data.getLength(); ++i)
        if (values[i].Name.equalsAscii(name)) {
            values[i].Value <<= U(value);
            return;
        }
    data.realloc(data.getLength() + 1);
    data.getArray()[data.getLength() - 1] = Property(name, Any(U(value)));
}

// The view cursor as the text range the text calls take.
Reference<text::XTextRange> Range(const Reference<text::XTextViewCursor> &cursor)
{
    return Reference<text::XTextRange>(cursor.get());
}

bool Supports(const Reference<uno::XInterface> &object, const char *service)
{
    const Reference<lang::XServiceInfo> info(object, UNO_QUERY);
    return info.is() && info->supportsService(U(service));
}

// The bookmark that carries a citation's tag beside its field: "VC_" and the tag ("-" written "_"), then "_" and a
// number that keeps the names apart. Writer's .docx export writes a bibliography field's entry number where its
// identifier was, but keeps bookmarks in both formats.
const char *const TagMarkPrefix = "VC_";

QString TagMarkName(const QString &tag, int serial)
{
    return QString::fromLatin1(TagMarkPrefix) + QString(tag).replace(u'-', u'_') + u'_' + QString::number(serial);
}

// The tag a bookmark name carries, and its number; an empty tag for a bookmark of another kind.
std::pair<QString, int> TagOfMark(const QString &name)
{
    static const QRegularExpression mark(QStringLiteral("^VC_([0-9A-Za-z]+)(?:_([0-9]+))?_([0-9]+)"));
    const QRegularExpressionMatch match = mark.match(name);
    if (!match.hasMatch())
        return {};
    QString tag = match.captured(1);
    if (match.hasCaptured(2) && !match.captured(2).isEmpty())
        tag += u'-' + match.captured(2);
    return {tag, match.captured(3).toInt()};
}

// An identifier that is only a number is an entry number that a .docx export wrote in place of the tag.
// So is a CSL style's text that a .docx export wrote there ("(Ivanov & Petrov, 2012)"): no tag has its blanks
// or punctuation.
bool IsEntryNumber(const QString &identifier)
{
    bool number = false;
    identifier.toInt(&number);
    static const QRegularExpression tag(QStringLiteral("^[0-9A-Za-z_-]+$"));
    return number || identifier.isEmpty() || !tag.match(identifier).hasMatch();
}

// One field of the document as the walk found it.
struct TFieldEntry
{
    Reference<text::XTextField> Field;
    bool Citation = false;
    TCitationSource Source; // a citation's data, its tag resolved
    QString Shown; // a citation's shown text, read once
    Reference<text::XTextContent> Mark; // the bookmark carrying the tag, when there is one
};

// The walk over every text of a document in document order: paragraph by paragraph and portion by portion,
// tables cell by cell (nested ones within their cell), footnotes and endnotes at their anchors, frames after the
// paragraph they are anchored to. A citation whose identifier is an entry number takes the tag of the bookmark
// just before it, and the field gets its tag back.
class TFieldWalk
{
public:
    explicit TFieldWalk(std::vector<TFieldEntry> &entries)
        : FEntries(entries)
    { }

    int Restored = 0; // citations that got their tags back

    void Walk(const Reference<text::XText> &text)
    {
        const Reference<container::XEnumeration> paragraphs
            = Reference<container::XEnumerationAccess>(text, UNO_QUERY_THROW)->createEnumeration();
        while (paragraphs->hasMoreElements()) {
            const Reference<uno::XInterface> paragraph(paragraphs->nextElement(), UNO_QUERY);
            if (Supports(paragraph, "com.sun.star.text.TextTable")) {
                const Reference<text::XTextTable> table(paragraph, UNO_QUERY_THROW);
                for (const OUString &name : table->getCellNames())
                    Walk(Reference<text::XText>(table->getCellByName(name), UNO_QUERY_THROW));
                continue;
            }
            WalkPortions(paragraph);
            WalkAnchored(paragraph);
        }
    }

private:
    void WalkPortions(const Reference<uno::XInterface> &paragraph)
    {
        const Reference<container::XEnumerationAccess> portionsAccess(paragraph, UNO_QUERY);
        if (!portionsAccess.is())
            return;
        const Reference<container::XEnumeration> portions = portionsAccess->createEnumeration();
        Reference<text::XTextContent> mark;
        QString markTag;
        while (portions->hasMoreElements()) {
            const Reference<beans::XPropertySet> portion(portions->nextElement(), UNO_QUERY);
            OUString type;
            if (!portion.is() || !(portion->getPropertyValue(U("TextPortionType")) >>= type))
                continue;
            if (type == "Bookmark") {
                const Reference<container::XNamed> bookmark(portion->getPropertyValue(U("Bookmark")), UNO_QUERY);
                const QString tag = bookmark.is() ? TagOfMark(Q(bookmark->getName())).first : QString();
                if (!tag.isEmpty()) {
                    markTag = tag;
                    mark.set(bookmark, UNO_QUERY);
                }
                continue;
            }
            if (type == "TextField") {
                const Reference<text::XTextField> field(portion->getPropertyValue(U("TextField")), UNO_QUERY);
                if (field.is())
                    Add(field, mark, markTag);
            } else if (type == "Footnote") {
                const Reference<text::XText> note(portion->getPropertyValue(U("Footnote")), UNO_QUERY);
                if (note.is())
                    Walk(note);
            } else if (type == "Frame") {
                WalkAnchored(portion);
            }
            mark.clear();
            markTag.clear();
        }
    }

    // Frames anchored to a paragraph (or a character of it), in the order Writer gives them.
    void WalkAnchored(const Reference<uno::XInterface> &owner)
    {
        const Reference<container::XContentEnumerationAccess> anchored(owner, UNO_QUERY);
        if (!anchored.is())
            return;
        const Reference<container::XEnumeration> contents
            = anchored->createContentEnumeration(U("com.sun.star.text.TextContent"));
        while (contents.is() && contents->hasMoreElements()) {
            const Reference<text::XTextFrame> frame(contents->nextElement(), UNO_QUERY);
            if (frame.is())
                Walk(frame->getText());
        }
    }

    void Add(const Reference<text::XTextField> &field, const Reference<text::XTextContent> &mark, const QString &markTag)
    {
        TFieldEntry entry;
        entry.Field = field;
        entry.Citation = Supports(field, BibliographyField);
        if (entry.Citation) {
            Sequence<beans::PropertyValue> data;
            Reference<beans::XPropertySet>(field, UNO_QUERY_THROW)->getPropertyValue(U("Fields")) >>= data;
            entry.Source = SourceOfEntry(data);
            if (IsEntryNumber(entry.Source.Tag) && !markTag.isEmpty()) {
                entry.Source.Tag = markTag;
                RestoreIdentifier(field, data, markTag);
                ++Restored;
            }
            entry.Shown = Q(field->getPresentation(false));
            entry.Mark = mark;
        }
        FEntries.push_back(std::move(entry));
    }

    // A field read back from a .docx file gets its tag as identifier again, so that Writer counts its citations
    // of one paper as one entry with those made since.
    static void RestoreIdentifier(
        const Reference<text::XTextField> &field, Sequence<beans::PropertyValue> data, const QString &tag)
    {
        beans::PropertyValue *values = data.getArray();
        for (sal_Int32 i = 0; i < data.getLength(); ++i)
            if (values[i].Name == "Identifier")
                values[i].Value <<= U(tag);
        Reference<beans::XPropertySet>(field, UNO_QUERY_THROW)->setPropertyValue(U("Fields"), Any(data));
    }

    std::vector<TFieldEntry> &FEntries;
};

// Headers and footers of the page styles that show them: the texts a walk of the body does not reach.
std::vector<Reference<text::XText>> HeaderAndFooterTexts(const Reference<text::XTextDocument> &document, bool headers)
{
    std::vector<Reference<text::XText>> texts;
    const Reference<container::XNameAccess> families
        = Reference<style::XStyleFamiliesSupplier>(document, UNO_QUERY_THROW)->getStyleFamilies();
    Reference<container::XNameAccess> pageStyles;
    families->getByName(U("PageStyles")) >>= pageStyles;
    if (!pageStyles.is())
        return texts;
    const char *const on = headers ? "HeaderIsOn" : "FooterIsOn";
    const char *const kinds[] = {headers ? "HeaderText" : "FooterText", headers ? "HeaderTextLeft" : "FooterTextLeft",
        headers ? "HeaderTextFirst" : "FooterTextFirst"};
    for (const OUString &name : pageStyles->getElementNames()) {
        Reference<beans::XPropertySet> style;
        pageStyles->getByName(name) >>= style;
        bool shown = false;
        if (!style.is() || !(style->getPropertyValue(U(on)) >>= shown) || !shown)
            continue;
        for (const char *kind : kinds) {
            Reference<text::XText> text;
            try {
                style->getPropertyValue(U(kind)) >>= text;
            } catch (const beans::UnknownPropertyException &) {
                continue;
            }
            // A left or first page that shares the right one's content gives that text again.
            if (text.is() && std::none_of(texts.begin(), texts.end(), [&text](const auto &known) { return known == text; }))
                texts.push_back(text);
        }
    }
    return texts;
}

QString FilterFor(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("odt"))
        return QStringLiteral("writer8");
    if (suffix == QLatin1String("docx"))
        return QStringLiteral("MS Word 2007 XML");
    throw EVarnelError(QStringLiteral("Documents are saved as .odt or .docx, not \"%1\".").arg(fileName));
}

} // namespace

// --- the connection -------------------------------------------------------------------------------------------

struct TWriterConnection::TImpl
{
    Reference<uno::XComponentContext> Context;
    Reference<frame::XDesktop2> Desktop;
};

struct TWriterDocument::TImpl
{
    Reference<text::XTextDocument> Document;
    Reference<frame::XController> Controller;
    Reference<text::XTextViewCursor> Cursor;
    // What the document holds, read once per operation (and again after a change the walk cannot follow): its
    // fields in document order with the citations' tags, data and shown texts.
    std::vector<TFieldEntry> Entries;
    bool FieldsKnown = false;
    std::vector<TCitationSource> Pending; // sources added for citations still to be inserted
    int NextMark = 0; // the number of the next tag bookmark, at least
    int Batches = 0; // open BeginBatch calls
    // The citations as Citations() read them last, in Writer's own order: reading the text paragraph by
    // paragraph costs milliseconds a paragraph, its list of fields far less.
    std::vector<Reference<text::XTextField>> Listed;
    QHash<QString, QList<Reference<text::XTextContent>>> MarksOfTag; // the tag bookmarks of the listed citations
    bool MarksKnown = false;
    // The text the last search found: the selection while it lasts. (The view cursor shows no text of a
    // selection inside a table cell, so the range itself is kept.)
    Reference<text::XTextRange> Found;

    explicit TImpl(const Reference<text::XTextDocument> &document)
        : Document(document)
    {
        Controller = Reference<frame::XModel>(document, UNO_QUERY_THROW)->getCurrentController();
        if (!Controller.is())
            throw EVarnelError(QStringLiteral("The LibreOffice Writer document has no window to work in."));
        Cursor = Reference<text::XTextViewCursorSupplier>(Controller, UNO_QUERY_THROW)->getViewCursor();
    }

    const std::vector<TFieldEntry> &AllFields()
    {
        if (!FieldsKnown) {
            const int restored = Walk();
            FieldsKnown = true;
            // Citations read back from .docx show their old numbers without brackets, or their tags once given
            // back: numbered again, they show what the text will keep.
            if (restored > 0) {
                Refresh();
                Walk();
                FieldsKnown = true;
            }
        }
        return Entries;
    }

    int Walk()
    {
        Entries.clear();
        TFieldWalk walk(Entries);
        for (const auto &header : HeaderAndFooterTexts(Document, true))
            walk.Walk(header);
        walk.Walk(Document->getText());
        for (const auto &footer : HeaderAndFooterTexts(Document, false))
            walk.Walk(footer);
        return walk.Restored;
    }

    void Changed() { FieldsKnown = false; }

    const TFieldEntry &Entry(int index)
    {
        const auto &entries = AllFields();
        if (index < 1 || index > int(entries.size()))
            throw EVarnelError(QStringLiteral("The document has no field %1.").arg(index));
        return entries[std::size_t(index - 1)];
    }

    // The document's sources: each citation's once, in document order, then those added for citations to come.
    std::vector<TCitationSource> Sources()
    {
        std::vector<TCitationSource> sources;
        const auto known = [&sources](const QString &tag) {
            return std::any_of(sources.begin(), sources.end(), [&tag](const auto &source) { return source.Tag == tag; });
        };
        for (const TFieldEntry &entry : AllFields())
            if (entry.Citation && !known(entry.Source.Tag))
                sources.push_back(entry.Source);
        for (const TCitationSource &source : Pending)
            if (!known(source.Tag))
                sources.push_back(source);
        return sources;
    }

    // The selection removed, the cursor where it was.
    void DeleteSelection()
    {
        if (Found.is()) {
            const Reference<text::XTextRange> found = std::exchange(Found, {});
            found->getText()->insertString(found, OUString(), true);
            Cursor->gotoRange(found->getStart(), false);
            Changed();
        } else if (!Cursor->isCollapsed()) {
            Cursor->getText()->insertString(Range(Cursor), OUString(), true);
            Changed();
        }
    }

    // A bookmark carrying the tag and the citation's field after it, at the cursor (in place of a selection).
    void InsertCitation(const TCitationSource &source)
    {
        const Reference<lang::XMultiServiceFactory> factory(Document, UNO_QUERY_THROW);
        DeleteSelection();
        const Reference<text::XTextViewCursor> &cursor = Cursor;
        const Reference<text::XText> text = cursor->getText();
        // The bookmarks say whether the paper is cited already; a new citation then carries the data of an
        // earlier one, so that Writer counts both as one entry (one number) whatever the library says now.
        const Reference<container::XNameAccess> bookmarks
            = Reference<text::XBookmarksSupplier>(Document, UNO_QUERY_THROW)->getBookmarks();
        const Sequence<OUString> names = bookmarks->getElementNames();
        Sequence<beans::PropertyValue> data;
        for (const OUString &name : names) {
            const auto [tag, serial] = TagOfMark(Q(name));
            NextMark = std::max(NextMark, serial + 1);
            if (tag == source.Tag && !data.hasElements())
                data = DataAfterMark(bookmarks, name, source.Tag);
        }
        if (!data.hasElements())
            data = EntryOf(source);
        const Reference<text::XTextContent> mark(factory->createInstance(U("com.sun.star.text.Bookmark")), UNO_QUERY_THROW);
        Reference<container::XNamed>(mark, UNO_QUERY_THROW)->setName(U(TagMarkName(source.Tag, std::max(1, NextMark++))));
        text->insertTextContent(Range(cursor), mark, false);
        const Reference<text::XTextContent> field(factory->createInstance(U(BibliographyField)), UNO_QUERY_THROW);
        Reference<beans::XPropertySet>(field, UNO_QUERY_THROW)->setPropertyValue(U("Fields"), Any(data));
        text->insertTextContent(Range(cursor), field, false);
        cursor->collapseToEnd();
        Changed();
    }

    // The data of the citation right after a tag bookmark; none when no citation of that tag stands there.
    static Sequence<beans::PropertyValue> DataAfterMark(
        const Reference<container::XNameAccess> &bookmarks, const OUString &name, const QString &tag)
    {
        try {
            Reference<text::XTextContent> mark;
            bookmarks->getByName(name) >>= mark;
            const Reference<text::XTextRange> place = mark->getAnchor();
            const Reference<text::XTextCursor> next = place->getText()->createTextCursorByRange(place->getStart());
            next->goRight(1, true);
            Reference<text::XTextField> field;
            Reference<beans::XPropertySet>(next, UNO_QUERY_THROW)->getPropertyValue(U("TextField")) >>= field;
            Sequence<beans::PropertyValue> data;
            if (field.is() && Supports(field, BibliographyField))
                Reference<beans::XPropertySet>(field, UNO_QUERY_THROW)->getPropertyValue(U("Fields")) >>= data;
            if (SourceOfEntry(data).Tag == tag)
                return data;
        } catch (const uno::Exception &) {
            // a bookmark left without its citation
        }
        return {};
    }

    Reference<beans::XPropertySet> Master()
    {
        const Reference<container::XNameAccess> masters
            = Reference<text::XTextFieldsSupplier>(Document, UNO_QUERY_THROW)->getTextFieldMasters();
        Reference<beans::XPropertySet> master;
        if (masters->hasByName(U(BibliographyMaster)))
            masters->getByName(U(BibliographyMaster)) >>= master;
        return master;
    }

    // The citations show a CSL style's texts: the master numbers nothing and adds no brackets.
    bool Styled()
    {
        const Reference<beans::XPropertySet> master = Master();
        bool numbered = true;
        OUString before;
        return master.is() && (master->getPropertyValue(U("IsNumberEntries")) >>= numbered) && !numbered
            && (master->getPropertyValue(U("BracketBefore")) >>= before) && before.isEmpty();
    }

    void SetStyled()
    {
        const Reference<beans::XPropertySet> master = Master();
        if (!master.is())
            return;
        master->setPropertyValue(U("IsNumberEntries"), Any(false));
        master->setPropertyValue(U("BracketBefore"), Any(OUString()));
        master->setPropertyValue(U("BracketAfter"), Any(OUString()));
    }

    // Every citation's identifier and look: a styled one's text and raise, or (texts null) its tag again.
    void SetCitationTexts(const QHash<QString, TCitationText> *texts)
    {
        const Reference<container::XEnumeration> fields
            = Reference<text::XTextFieldsSupplier>(Document, UNO_QUERY_THROW)->getTextFields()->createEnumeration();
        while (fields->hasMoreElements()) {
            const Reference<text::XTextField> field(fields->nextElement(), UNO_QUERY);
            if (!field.is() || !Supports(field, BibliographyField))
                continue;
            const Reference<beans::XPropertySet> properties(field, UNO_QUERY_THROW);
            Sequence<beans::PropertyValue> data;
            properties->getPropertyValue(U("Fields")) >>= data;
            const QString tag = SourceOfEntry(data).Tag;
            const TCitationText *text = nullptr;
            if (texts) {
                const auto found = texts->constFind(tag);
                if (found == texts->constEnd())
                    continue;
                text = &found.value();
            }
            SetEntryField(data, "Identifier", text ? text->Text : tag);
            SetEntryField(data, StyledTagField, text ? tag : QString());
            properties->setPropertyValue(U("Fields"), Any(data));
            const Reference<text::XTextRange> anchor = field->getAnchor();
            const Reference<beans::XPropertySet> look(
                anchor->getText()->createTextCursorByRange(anchor), UNO_QUERY_THROW);
            const bool raise = text && text->Superscript;
            look->setPropertyValue(U("CharEscapement"), Any(sal_Int16(raise ? 33 : 0)));
            look->setPropertyValue(U("CharEscapementHeight"), Any(sal_Int8(raise ? 58 : 100)));
        }
    }

    // Citations are numbered "[1]", "[2]", ... in document order; true when the numbering was not so before.
    bool NumberEntries()
    {
        const Reference<container::XNameAccess> masters
            = Reference<text::XTextFieldsSupplier>(Document, UNO_QUERY_THROW)->getTextFieldMasters();
        Reference<beans::XPropertySet> master;
        if (masters->hasByName(U(BibliographyMaster)))
            masters->getByName(U(BibliographyMaster)) >>= master;
        if (!master.is())
            return false;
        bool changed = false;
        const auto set = [&master, &changed](const char *name, const Any &value) {
            if (master->getPropertyValue(U(name)) != value) {
                master->setPropertyValue(U(name), value);
                changed = true;
            }
        };
        set("IsNumberEntries", Any(true));
        set("IsSortByPosition", Any(true));
        set("BracketBefore", Any(U("[")));
        set("BracketAfter", Any(U("]")));
        return changed;
    }

    // Writer counts two citations as one entry only when all their data are equal: the citations of one tag
    // get the fullest data any of them carries (a citation read back from .docx has lost its data, one made
    // since has them). A document read back from .docx has its tags restored by a walk first.
    void UnifyEntries()
    {
        struct TCitation
        {
            Reference<beans::XPropertySet> Field;
            Sequence<beans::PropertyValue> Data;
            QString Tag;
            int Filled = 0;
        };
        const auto read = [this] {
            std::vector<TCitation> citations;
            const Reference<container::XEnumeration> fields
                = Reference<text::XTextFieldsSupplier>(Document, UNO_QUERY_THROW)->getTextFields()->createEnumeration();
            while (fields->hasMoreElements()) {
                const Reference<uno::XInterface> field(fields->nextElement(), UNO_QUERY);
                if (!Supports(field, BibliographyField))
                    continue;
                TCitation citation;
                citation.Field.set(field, UNO_QUERY_THROW);
                citation.Field->getPropertyValue(U("Fields")) >>= citation.Data;
                citation.Tag = SourceOfEntry(citation.Data).Tag;
                for (const beans::PropertyValue &value : std::as_const(citation.Data)) {
                    OUString text;
                    if ((value.Value >>= text) && !text.isEmpty())
                        ++citation.Filled;
                }
                citations.push_back(std::move(citation));
            }
            return citations;
        };
        std::vector<TCitation> citations = read();
        if (std::any_of(citations.begin(), citations.end(), [](const auto &citation) { return IsEntryNumber(citation.Tag); })) {
            Changed();
            AllFields();
            citations = read();
        }
        QHash<QString, const TCitation *> fullest;
        for (const TCitation &citation : citations)
            if (!fullest.contains(citation.Tag) || fullest[citation.Tag]->Filled < citation.Filled)
                fullest[citation.Tag] = &citation;
        for (const TCitation &citation : citations) {
            const TCitation *model = fullest[citation.Tag];
            if (model != &citation && model->Filled > citation.Filled) {
                citation.Field->setPropertyValue(U("Fields"), Any(model->Data));
                Changed();
            }
        }
    }

    void Refresh()
    {
        UnifyEntries();
        if (!Styled())
            NumberEntries();
        Reference<util::XRefreshable>(
            Reference<text::XTextFieldsSupplier>(Document, UNO_QUERY_THROW)->getTextFields(), UNO_QUERY_THROW)
            ->refresh();
        const Reference<container::XIndexAccess> indexes
            = Reference<text::XDocumentIndexesSupplier>(Document, UNO_QUERY_THROW)->getDocumentIndexes();
        for (sal_Int32 i = 0; i < indexes->getCount(); ++i) {
            // A bibliography index shows the cited entries; update() is its only refresh in this API.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            Reference<text::XDocumentIndex>(indexes->getByIndex(i), UNO_QUERY_THROW)->update();
#pragma GCC diagnostic pop
        }
    }

    void Select(const Any &what)
    {
        Reference<view::XSelectionSupplier>(Controller, UNO_QUERY_THROW)->select(what);
    }
};

TWriterConnection::TWriterConnection(const QString &connection)
    : FImpl(std::make_unique<TImpl>())
{
    const Reference<uno::XComponentContext> local = LocalContext();
    // A bridge the office dropped a moment ago (one action right after another) is tried once more before the
    // user is told that Writer is not running.
    for (int attempt = 1;; ++attempt) {
        try {
            const Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(local);
            FImpl->Context.set(
                resolver->resolve(U(QStringLiteral("uno:%1;StarOffice.ComponentContext").arg(connection))),
                UNO_QUERY_THROW);
            FImpl->Desktop = frame::Desktop::create(FImpl->Context);
            return;
        } catch (const connection::NoConnectException &) {
            if (attempt >= 2)
                throw EVarnelError(NotRunning(connection));
        } catch (const uno::Exception &error) {
            if (attempt >= 2)
                throw EVarnelError(NotRunning(connection) + QStringLiteral("\n(%1)").arg(Q(error.Message)));
        }
        QThread::msleep(200);
    }
}

TWriterConnection::~TWriterConnection() = default;

std::unique_ptr<TWriterDocument> TWriterConnection::CurrentDocument()
{
    return Office<std::unique_ptr<TWriterDocument>>([this] {
        Reference<text::XTextDocument> document(FImpl->Desktop->getCurrentComponent(), UNO_QUERY);
        if (!document.is()) {
            const Reference<container::XEnumeration> open = FImpl->Desktop->getComponents()->createEnumeration();
            while (!document.is() && open->hasMoreElements())
                document.set(open->nextElement(), UNO_QUERY);
        }
        if (!document.is())
            throw EVarnelError(QStringLiteral("No text document is open in LibreOffice Writer."));
        return std::make_unique<TWriterDocument>(std::make_unique<TWriterDocument::TImpl>(document));
    });
}

std::unique_ptr<TWriterDocument> TWriterConnection::OpenDocument(const QString &fileName)
{
    return Office<std::unique_ptr<TWriterDocument>>([&] {
        const QString url = fileName.isEmpty() ? QStringLiteral("private:factory/swriter")
                                               : QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toString();
        const Reference<text::XTextDocument> document(
            Reference<frame::XComponentLoader>(FImpl->Desktop, UNO_QUERY_THROW)
                ->loadComponentFromURL(U(url), U("_blank"), 0, Sequence<beans::PropertyValue>()),
            UNO_QUERY);
        if (!document.is())
            throw EVarnelError(
                QStringLiteral("LibreOffice Writer could not open \"%1\" as a text document.").arg(fileName));
        return std::make_unique<TWriterDocument>(std::make_unique<TWriterDocument::TImpl>(document));
    });
}

std::unique_ptr<TWriterDocument> TWriterConnection::NewDocument()
{
    return OpenDocument(QString());
}

void TWriterConnection::Terminate()
{
    try {
        FImpl->Desktop->terminate();
    } catch (const uno::Exception &) {
        // the office went away while ending: what was asked for
    }
}

// --- the document ---------------------------------------------------------------------------------------------

TWriterDocument::TWriterDocument(std::unique_ptr<TImpl> impl)
    : FImpl(std::move(impl))
{ }

TWriterDocument::~TWriterDocument() = default;

void TWriterDocument::BeginBatch()
{
    if (FImpl->Batches > 0) {
        ++FImpl->Batches;
        return;
    }
    Office([this] {
        // One undo step for the whole operation. (Locking the controllers costs a whole new layout at the end:
        // slower, not faster.)
        Reference<document::XUndoManagerSupplier>(FImpl->Document, UNO_QUERY_THROW)
            ->getUndoManager()
            ->enterUndoContext(U("Varnel"));
    });
    FImpl->Batches = 1;
}

void TWriterDocument::EndBatch()
{
    if (FImpl->Batches == 0 || --FImpl->Batches > 0)
        return;
    try {
        Reference<document::XUndoManagerSupplier>(FImpl->Document, UNO_QUERY_THROW)->getUndoManager()->leaveUndoContext();
    } catch (const uno::Exception &) {
        // a document closed meanwhile has nothing left to unlock
    }
}

int TWriterDocument::SourceCount()
{
    return Office<int>([this] { return int(FImpl->Sources().size()); });
}

QString TWriterDocument::SourceXml(int index)
{
    return Office<QString>([&] {
        const std::vector<TCitationSource> sources = FImpl->Sources();
        if (index < 1 || index > int(sources.size()))
            throw EVarnelError(QStringLiteral("The document has no source %1.").arg(index));
        return CitationSourceXml(sources[std::size_t(index - 1)]);
    });
}

void TWriterDocument::AddSource(const TCitationSource &source)
{
    FImpl->Pending.push_back(source);
}

int TWriterDocument::FieldCount()
{
    return Office<int>([this] { return int(FImpl->AllFields().size()); });
}

int TWriterDocument::FieldType(int index)
{
    return Office<int>([&] { return FImpl->Entry(index).Citation ? CitationFieldType : 0; });
}

QString TWriterDocument::FieldCode(int index)
{
    return Office<QString>([&] {
        const TFieldEntry &entry = FImpl->Entry(index);
        if (!entry.Citation)
            return Q(entry.Field->getPresentation(true));
        return QStringLiteral(" CITATION %1 ").arg(entry.Source.Tag);
    });
}

QString TWriterDocument::FieldResult(int index)
{
    return Office<QString>([&] {
        const TFieldEntry &entry = FImpl->Entry(index);
        return entry.Citation ? entry.Shown : Q(entry.Field->getPresentation(false));
    });
}

std::vector<TCitationField> TWriterDocument::Citations()
{
    return Office<std::vector<TCitationField>>([this] {
        std::vector<TCitationField> citations;
        for (int round = 0; round < 2; ++round) {
            citations.clear();
            FImpl->Listed.clear();
            bool numbersOnly = false;
            const Reference<container::XEnumeration> fields
                = Reference<text::XTextFieldsSupplier>(FImpl->Document, UNO_QUERY_THROW)->getTextFields()->createEnumeration();
            while (fields->hasMoreElements()) {
                const Reference<text::XTextField> field(fields->nextElement(), UNO_QUERY);
                if (!field.is() || !Supports(field, BibliographyField))
                    continue;
                Sequence<beans::PropertyValue> data;
                Reference<beans::XPropertySet>(field, UNO_QUERY_THROW)->getPropertyValue(U("Fields")) >>= data;
                const QString tag = SourceOfEntry(data).Tag;
                numbersOnly = numbersOnly || IsEntryNumber(tag);
                FImpl->Listed.push_back(field);
                citations.push_back({int(FImpl->Listed.size()), tag, Q(field->getPresentation(false))});
            }
            // Read back from .docx: the walk gives the citations their tags from their bookmarks first.
            if (!numbersOnly || round > 0)
                break;
            FImpl->Changed();
            FImpl->AllFields();
        }
        FImpl->MarksKnown = false; // read by the first replacement only: listing needs no bookmarks
        return citations;
    });
}

void TWriterDocument::ReplaceCitationWithText(const TCitationField &citation, const QString &text)
{
    Office([&] {
        if (citation.Index < 1 || citation.Index > int(FImpl->Listed.size()))
            throw EVarnelError(QStringLiteral("The document has no citation %1.").arg(citation.Index));
        const Reference<text::XTextRange> anchor = FImpl->Listed[std::size_t(citation.Index - 1)]->getAnchor();
        const Reference<text::XText> owner = anchor->getText();
        // The bookmark of its tag that stands where the citation starts goes with it.
        const Reference<text::XTextRangeCompare> compare(owner, UNO_QUERY);
        if (!FImpl->MarksKnown) {
            FImpl->MarksOfTag.clear();
            const Reference<container::XNameAccess> bookmarks
                = Reference<text::XBookmarksSupplier>(FImpl->Document, UNO_QUERY_THROW)->getBookmarks();
            for (const OUString &name : bookmarks->getElementNames()) {
                const QString tag = TagOfMark(Q(name)).first;
                Reference<text::XTextContent> mark;
                if (!tag.isEmpty() && (bookmarks->getByName(name) >>= mark) && mark.is())
                    FImpl->MarksOfTag[tag].append(mark);
            }
            FImpl->MarksKnown = true;
        }
        QList<Reference<text::XTextContent>> &marks = FImpl->MarksOfTag[citation.Tag];
        for (qsizetype i = 0; compare.is() && i < marks.size(); ++i) {
            try {
                const Reference<text::XTextRange> place = marks[i]->getAnchor();
                if (place->getText() == owner && compare->compareRegionStarts(place, anchor) == 0) {
                    owner->removeTextContent(marks[i]);
                    marks.removeAt(i);
                    break;
                }
            } catch (const lang::IllegalArgumentException &) {
                // a bookmark in another text
            }
        }
        owner->insertString(anchor, U(text), true);
        FImpl->Changed();
    });
}

void TWriterDocument::ReplaceFieldWithText(int index, const QString &text)
{
    Office([&] {
        const TFieldEntry entry = FImpl->Entry(index);
        // Replaced where it stands, whatever text holds it (a cell, a footnote, a frame, a header); the bookmark
        // of its tag goes with it. The fields before it keep their places in the list read.
        if (entry.Mark.is()) {
            try {
                entry.Mark->getAnchor()->getText()->removeTextContent(entry.Mark);
            } catch (const uno::RuntimeException &) {
                // gone already (the user deleted it): the field is what counts
            }
        }
        const Reference<text::XTextRange> anchor = entry.Field->getAnchor();
        anchor->getText()->insertString(anchor, U(text), true);
        FImpl->Entries.erase(FImpl->Entries.begin() + (index - 1));
    });
}

void TWriterDocument::SetFieldLocked(int, bool)
{
    // Writer's fields have no lock: a field is changed only by a refresh of its own kind.
}

void TWriterDocument::SelectField(int index)
{
    Office([&] { FImpl->Select(Any(FImpl->Entry(index).Field->getAnchor())); });
}

void TWriterDocument::NumberCitations()
{
    // Once the entries are numbered, Writer numbers a new citation (and those after it) as it is inserted; a
    // document that did not number them yet is refreshed once.
    Office([this] {
        if (FImpl->NumberEntries())
            FImpl->Refresh();
    });
}

void TWriterDocument::ShowCitationTexts(const QHash<QString, TCitationText> &texts)
{
    Office([&] {
        FImpl->SetStyled();
        FImpl->SetCitationTexts(&texts);
        FImpl->Refresh();
        FImpl->Changed();
    });
}

void TWriterDocument::ShowCitationNumbers()
{
    Office([this] {
        if (FImpl->Styled()) {
            FImpl->SetCitationTexts(nullptr);
            FImpl->NumberEntries();
        }
        FImpl->Refresh();
        FImpl->Changed();
    });
}

void TWriterDocument::UpdateFields()
{
    Office([this] {
        FImpl->Refresh();
        FImpl->Changed();
    });
}

void TWriterDocument::InsertCitation(const QString &tag)
{
    Office([&] {
        // The field carries its source's data: the one added for it, or that of an earlier citation of the tag.
        TCitationSource source;
        source.Tag = tag;
        for (const TCitationSource &known : FImpl->Sources())
            if (known.Tag == tag) {
                source = known;
                break;
            }
        FImpl->InsertCitation(source);
    });
}

void TWriterDocument::InsertCitationOf(const TCitationSource &source)
{
    // The data comes with the citation: nothing of the document is read.
    Office([&] { FImpl->InsertCitation(source); });
}

void TWriterDocument::GoToStart()
{
    Office([this] {
        FImpl->Found.clear();
        FImpl->Cursor->gotoRange(FImpl->Document->getText()->getStart(), false);
    });
}

void TWriterDocument::GoToEnd()
{
    Office([this] { FImpl->Cursor->gotoRange(FImpl->Document->getText()->getEnd(), false); });
}

void TWriterDocument::InsertTable(int rows, int columns)
{
    Office([&] {
        const Reference<text::XTextTable> table(
            Reference<lang::XMultiServiceFactory>(FImpl->Document, UNO_QUERY_THROW)
                ->createInstance(U("com.sun.star.text.TextTable")),
            UNO_QUERY_THROW);
        table->initialize(rows, columns);
        const Reference<text::XTextViewCursor> &cursor = FImpl->Cursor;
        cursor->getText()->insertTextContent(Range(cursor), Reference<text::XTextContent>(table, UNO_QUERY_THROW), false);
        cursor->gotoRange(Reference<text::XText>(table->getCellByName(U("A1")), UNO_QUERY_THROW)->getStart(), false);
        FImpl->Changed();
    });
}

void TWriterDocument::GoToCell(const QString &name)
{
    Office([&] {
        Reference<text::XTextTable> table;
        Reference<beans::XPropertySet>(FImpl->Cursor, UNO_QUERY_THROW)->getPropertyValue(U("TextTable")) >>= table;
        if (!table.is())
            throw EVarnelError(QStringLiteral("The cursor is in no table."));
        FImpl->Cursor->gotoRange(
            Reference<text::XText>(table->getCellByName(U(name)), UNO_QUERY_THROW)->getStart(), false);
    });
}

void TWriterDocument::InsertNote(bool endnote)
{
    Office([&] {
        const Reference<text::XFootnote> note(
            Reference<lang::XMultiServiceFactory>(FImpl->Document, UNO_QUERY_THROW)
                ->createInstance(U(endnote ? "com.sun.star.text.Endnote" : "com.sun.star.text.Footnote")),
            UNO_QUERY_THROW);
        const Reference<text::XTextViewCursor> &cursor = FImpl->Cursor;
        cursor->getText()->insertTextContent(Range(cursor), Reference<text::XTextContent>(note, UNO_QUERY_THROW), false);
        cursor->gotoRange(Reference<text::XText>(note, UNO_QUERY_THROW)->getEnd(), false);
        FImpl->Changed();
    });
}

void TWriterDocument::InsertFrame()
{
    Office([&] {
        const Reference<text::XTextFrame> frame(
            Reference<lang::XMultiServiceFactory>(FImpl->Document, UNO_QUERY_THROW)
                ->createInstance(U("com.sun.star.text.TextFrame")),
            UNO_QUERY_THROW);
        const Reference<text::XTextViewCursor> &cursor = FImpl->Cursor;
        cursor->getText()->insertTextContent(Range(cursor), Reference<text::XTextContent>(frame, UNO_QUERY_THROW), false);
        cursor->gotoRange(frame->getText()->getEnd(), false);
        FImpl->Changed();
    });
}

void TWriterDocument::GoToHeader()
{
    Office([&] {
        Reference<beans::XPropertySet> cursorProperties(FImpl->Cursor, UNO_QUERY_THROW);
        OUString styleName;
        cursorProperties->getPropertyValue(U("PageStyleName")) >>= styleName;
        Reference<container::XNameAccess> pageStyles;
        Reference<style::XStyleFamiliesSupplier>(FImpl->Document, UNO_QUERY_THROW)
                ->getStyleFamilies()
                ->getByName(U("PageStyles"))
            >>= pageStyles;
        Reference<beans::XPropertySet> style;
        pageStyles->getByName(styleName) >>= style;
        style->setPropertyValue(U("HeaderIsOn"), Any(true));
        Reference<text::XText> header;
        style->getPropertyValue(U("HeaderText")) >>= header;
        FImpl->Cursor->gotoRange(header->getEnd(), false);
        FImpl->Changed();
    });
}

QString TWriterDocument::TextHere()
{
    return Office<QString>([this] { return Q(FImpl->Cursor->getText()->getString()); });
}

void TWriterDocument::Save()
{
    Office([this] { Reference<frame::XStorable>(FImpl->Document, UNO_QUERY_THROW)->store(); });
}

QString TWriterDocument::SelectionText()
{
    return Office<QString>([this] { return Q(FImpl->Found.is() ? FImpl->Found->getString() : FImpl->Cursor->getString()); });
}

void TWriterDocument::DeleteSelection()
{
    Office([this] { FImpl->DeleteSelection(); });
}

void TWriterDocument::InsertAfterSelection(const QString &text)
{
    Office([&] {
        const Reference<text::XTextRange> end = FImpl->Found.is() ? FImpl->Found->getEnd() : FImpl->Cursor->getEnd();
        end->getText()->insertString(end, U(text), false);
        FImpl->Changed();
    });
}

void TWriterDocument::PasteRtf(const QString &, const QByteArray &rtf)
{
    Office([&] {
        // Typed after a raised citation the cursor would raise the pasted text too.
        const Reference<beans::XPropertySet> look(FImpl->Cursor, UNO_QUERY_THROW);
        look->setPropertyValue(U("CharEscapement"), Any(sal_Int16(0)));
        look->setPropertyValue(U("CharEscapementHeight"), Any(sal_Int8(100)));
        Reference<datatransfer::XTransferableSupplier>(FImpl->Controller, UNO_QUERY_THROW)
            ->insertTransferable(new TRtfTransferable(rtf));
        FImpl->Changed();
    });
}

void TWriterDocument::ReplaceAll(const QString &text, const QString &replacement)
{
    Office([&] {
        const Reference<util::XReplaceable> replaceable(FImpl->Document, UNO_QUERY_THROW);
        const Reference<util::XReplaceDescriptor> descriptor = replaceable->createReplaceDescriptor();
        descriptor->setSearchString(U(text));
        descriptor->setReplaceString(U(replacement));
        replaceable->replaceAll(Reference<util::XSearchDescriptor>(descriptor.get()));
        FImpl->Changed();
    });
}

bool TWriterDocument::FindBracketed()
{
    return Office<bool>([this] {
        const Reference<util::XSearchable> searchable(FImpl->Document, UNO_QUERY_THROW);
        const Reference<util::XSearchDescriptor> descriptor = searchable->createSearchDescriptor();
        descriptor->setSearchString(U("\\[[^\\]]*\\]"));
        Reference<beans::XPropertySet>(descriptor, UNO_QUERY_THROW)
            ->setPropertyValue(U("SearchRegularExpression"), Any(true));
        Reference<uno::XInterface> hit
            = searchable->findNext(FImpl->Found.is() ? FImpl->Found->getEnd() : FImpl->Cursor->getEnd(), descriptor);
        if (!hit.is())
            hit = searchable->findFirst(descriptor); // on from the start of the document
        if (!hit.is())
            return false;
        FImpl->Found.set(hit, UNO_QUERY_THROW);
        FImpl->Cursor->gotoRange(FImpl->Found->getEnd(), false);
        return true;
    });
}

QString TWriterDocument::Text()
{
    return Office<QString>([this] {
        QString text = Q(FImpl->Document->getText()->getString());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return text;
    });
}

namespace {

// The texts of the body's portions whose character properties the test accepts.
QStringList PortionTexts(const Reference<text::XTextDocument> &document,
    const std::function<bool(const Reference<beans::XPropertySet> &)> &wanted)
{
    return Office<QStringList>([&] {
        QStringList texts;
        const Reference<container::XEnumeration> paragraphs
            = Reference<container::XEnumerationAccess>(document->getText(), UNO_QUERY_THROW)->createEnumeration();
        while (paragraphs->hasMoreElements()) {
            const Reference<container::XEnumerationAccess> paragraph(paragraphs->nextElement(), UNO_QUERY);
            if (!paragraph.is())
                continue;
            const Reference<container::XEnumeration> portions = paragraph->createEnumeration();
            while (portions->hasMoreElements()) {
                const Reference<text::XTextRange> portion(portions->nextElement(), UNO_QUERY);
                if (wanted(Reference<beans::XPropertySet>(portion, UNO_QUERY_THROW)) && !portion->getString().isEmpty())
                    texts << Q(portion->getString());
            }
        }
        return texts;
    });
}

} // namespace

QStringList TWriterDocument::BoldTexts()
{
    return PortionTexts(FImpl->Document, [](const Reference<beans::XPropertySet> &portion) {
        float weight = 0;
        portion->getPropertyValue(U("CharWeight")) >>= weight;
        return weight > 100;
    });
}

QStringList TWriterDocument::RaisedTexts()
{
    return PortionTexts(FImpl->Document, [](const Reference<beans::XPropertySet> &portion) {
        sal_Int16 escapement = 0;
        portion->getPropertyValue(U("CharEscapement")) >>= escapement;
        return escapement > 0;
    });
}

void TWriterDocument::TypeText(const QString &text)
{
    Office([&] {
        const Reference<text::XTextViewCursor> &cursor = FImpl->Cursor;
        const QStringList paragraphs = text.split(u'\n');
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            if (i > 0)
                cursor->getText()->insertControlCharacter(
                    Range(cursor), text::ControlCharacter::PARAGRAPH_BREAK, false);
            cursor->getText()->insertString(Range(cursor), U(paragraphs[i]), false);
        }
        FImpl->Changed();
    });
}

void TWriterDocument::SaveAs(const QString &fileName)
{
    const QString filter = FilterFor(fileName);
    Office([&] {
        const beans::PropertyValue arguments[]
            = {Property("FilterName", Any(U(filter))), Property("Overwrite", Any(true))};
        Reference<frame::XStorable>(FImpl->Document, UNO_QUERY_THROW)
            ->storeAsURL(U(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toString()),
                Sequence<beans::PropertyValue>(arguments, 2));
    });
}

void TWriterDocument::Close()
{
    Office([this] { Reference<util::XCloseable>(FImpl->Document, UNO_QUERY_THROW)->close(true); });
}
