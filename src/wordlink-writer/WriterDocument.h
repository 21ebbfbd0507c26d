#pragma once

#include "wordlink/WordDocument.h"

#include <QStringList>

#include <memory>

class TWriterDocument;

// A connection to a running LibreOffice Writer, started so that it listens ("soffice --accept=..."), through
// its connection string ("socket,host=127.0.0.1,port=2002;urp"). Raises EVarnelError "Error. LibreOffice Writer
// is not running!" with the way to start it when nothing answers.
class TWriterConnection
{
public:
    explicit TWriterConnection(const QString &connection);
    ~TWriterConnection();
    TWriterConnection(const TWriterConnection &) = delete;
    TWriterConnection &operator=(const TWriterConnection &) = delete;

    // The text document the user works in: the current one, else the first text document open.
    std::unique_ptr<TWriterDocument> CurrentDocument();
    // A new empty text document, or a document file opened (shown unless hidden).
    std::unique_ptr<TWriterDocument> NewDocument();
    std::unique_ptr<TWriterDocument> OpenDocument(const QString &fileName);
    // Asks the office to end.
    void Terminate();

    struct TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
};

// A Writer text document as the word-link operations use it. A citation is a bibliography field whose
// identifier is the paper's tag and whose fields carry the source data (type, title, year, authors, journal
// abbreviation, pages, volume, issue); the document's sources are the distinct citations in it. The field master
// numbers the entries in document order, so citations show "[1]", "[2]", ... once refreshed. A citation styled by
// a CSL style shows its style's text as its identifier (the master then numbers nothing and adds no brackets) and
// keeps its tag in the entry's "Custom5" field and its bookmark.
class TWriterDocument final : public TWordDocument
{
public:
    struct TImpl;
    explicit TWriterDocument(std::unique_ptr<TImpl> impl);
    ~TWriterDocument() override;

    void BeginBatch() override;
    void EndBatch() override;
    int SourceCount() override;
    QString SourceXml(int index) override;
    void AddSource(const TCitationSource &source) override;
    int FieldCount() override;
    int FieldType(int index) override;
    QString FieldCode(int index) override;
    QString FieldResult(int index) override;
    void SetFieldLocked(int index, bool locked) override;
    void SelectField(int index) override;
    void UpdateFields() override;
    void NumberCitations() override;
    void ShowCitationTexts(const QHash<QString, TCitationText> &texts) override;
    void ShowCitationNumbers() override;
    void InsertCitation(const QString &tag) override;
    void InsertCitationOf(const TCitationSource &source) override;
    void ReplaceFieldWithText(int index, const QString &text) override;
    std::vector<TCitationField> Citations() override;
    void ReplaceCitationWithText(const TCitationField &citation, const QString &text) override;
    void GoToStart() override;
    QString SelectionText() override;
    void DeleteSelection() override;
    void InsertAfterSelection(const QString &text) override;
    void PasteRtf(const QString &plainText, const QByteArray &rtf) override;
    void ReplaceAll(const QString &text, const QString &replacement) override;
    bool FindBracketed() override;

    // For tools and tests: the body text as shown (paragraphs joined by "\n"), the texts set in bold, typing at
    // the cursor (a new paragraph for "\n"), the cursor at the end of the body, saving under a file name (the
    // format by its extension: .odt or .docx), saving in place and closing.
    QString Text();
    QStringList BoldTexts();
    QStringList RaisedTexts(); // set superscript
    void TypeText(const QString &text);
    void GoToEnd();
    void SaveAs(const QString &fileName);
    void Save();
    void Close();
    // Building documents as people write them: a table at the cursor (the cursor then in its first cell; inside
    // a cell it is a nested table), the cursor into a cell of the table it is in, a footnote or endnote and a
    // frame at the cursor (the cursor then in its text), the cursor into the page header, and the text the
    // cursor is in as shown.
    void InsertTable(int rows, int columns);
    void GoToCell(const QString &name);
    void InsertNote(bool endnote);
    void InsertFrame();
    void GoToHeader();
    QString TextHere();

private:
    std::unique_ptr<TImpl> FImpl;
};
