/*
 * Reads an XML document into a tree of TCslNode elements, each with its attributes and text; CSL
 * styles and locale files are both read this way. ReadCslText keeps a stack of pointers to the
 * open elements and adds each new start element as a child of the innermost one.
 */
#include "CslNode.h"

#include <QFile>
#include <QXmlStreamReader>

const TCslNode *TCslNode::Child(const QString &name) const
{
    for (const TCslNode &child : Children)
        if (child.Name == name)
            return &child;
    return nullptr;
}

bool ReadCslText(const QByteArray &xml, TCslNode &root, QString *error)
{
    QXmlStreamReader reader(xml);
    // emplace_back may move a parent's earlier children, but those are already closed and off this
    // stack, so the pointers on it stay valid.
    std::vector<TCslNode *> open;
    root = {};
    bool started = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            TCslNode *node = nullptr;
            if (!started) {
                node = &root;
                started = true;
            } else if (!open.empty()) {
                open.back()->Children.emplace_back();
                node = &open.back()->Children.back();
            } else {
                // A second root-level element stops reading; only the first tree is kept.
                break;
            }
            node->Name = reader.name().toString();
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                node->Attributes.insert(attribute.qualifiedName().toString(), attribute.value().toString());
            open.push_back(node);
        } else if (token == QXmlStreamReader::EndElement) {
            if (!open.empty())
                open.pop_back();
        } else if (token == QXmlStreamReader::Characters && !open.empty() && !reader.isWhitespace()) {
            open.back()->Text += reader.text();
        } else if (token == QXmlStreamReader::Characters && !open.empty() && open.back()->Name == u"term") {
            open.back()->Text += reader.text(); // a term of blanks (" ") is a term
        }
    }
    if (reader.hasError() || !started) {
        if (error)
            *error = reader.hasError() ? QStringLiteral("%1 (line %2)").arg(reader.errorString()).arg(reader.lineNumber())
                                       : QStringLiteral("The file is empty");
        return false;
    }
    return true;
}

bool ReadCslFile(const QString &path, TCslNode &root, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return ReadCslText(file.readAll(), root, error);
}
