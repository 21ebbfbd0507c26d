#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Whole-file helpers for tests. WriteTestFile creates missing folders and returns false when it could not write.
inline bool WriteTestFile(const QString &fileName, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline QByteArray ReadTestFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small CSL style for a suite: its title and id are the name, the citation and bibliography elements' contents
// as given; written as FOLDER/NAME.csl, whose path is returned (empty when it could not be written).
inline QString WriteTestCslStyle(const QString &folder, const QString &name, const QString &citation, const QString &bibliography)
{
    const QString file = folder + u'/' + name + QStringLiteral(".csl");
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                       "<style xmlns=\"http://purl.org/net/xbiblio/csl\" class=\"in-text\" version=\"1.0\">"
                                       "<info><title>%1</title><id>%1</id></info><citation>%2</citation>"
                                       "<bibliography>%3</bibliography></style>")
                            .arg(name, citation, bibliography);
    return WriteTestFile(file, xml.toUtf8()) ? file : QString();
}
