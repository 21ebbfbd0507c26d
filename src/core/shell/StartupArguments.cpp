/*
 * Turns the command line into what a first start does or what a second start hands over, and packs
 * that hand-over into bytes and back. Both sides share one QDataStream layout: a quint32 tag, then
 * the UTF-8 text as a length-prefixed byte array.
 */
#include "StartupArguments.h"

#include <QDataStream>

#include <QFileInfo>

bool IsCitationFileArgument(const QString &argument)
{
    // Without this, "-u" would count as a file with no extension.
    if (argument == QLatin1String("-u"))
        return false;
    // The text from the last "." of the file name; a dot in a folder name does not count.
    const QString name = QFileInfo(argument).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot).toUpper();
    return extension.isEmpty() || extension == QLatin1String(".RIS") || extension == QLatin1String(".ENW");
}

THandOver HandOverFor(const QStringList &arguments)
{
    // The path is made absolute against this process's working folder before it is handed over.
    if (arguments.size() == 1 && IsCitationFileArgument(arguments.front()))
        return {htFile, QFileInfo(arguments.front()).absoluteFilePath()};
    if (arguments.size() == 2 && arguments.front() == QLatin1String("-d"))
        return {htUrl, arguments[1]};
    return {};
}

TStartupRequest StartupRequestFor(const QStringList &arguments)
{
    TStartupRequest request;
    request.RunUpdateScript = !arguments.isEmpty() && arguments.front() == QLatin1String("-u");
    if (arguments.size() == 2 && arguments.front() == QLatin1String("-d"))
        request.AddUrl = arguments[1];
    if (arguments.size() == 1 && IsCitationFileArgument(arguments.front()))
        request.ImportFile = arguments.front();
    return request;
}

QByteArray EncodeHandOver(const THandOver &handOver)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << quint32(handOver.Tag) << handOver.Text.toUtf8();
    return data;
}

THandOverRead DecodeHandOver(QByteArray &buffer, THandOver &handOver)
{
    // Checked on every call, before parsing, so a buffer that keeps growing is dropped.
    if (buffer.size() > MaxHandOverMessage) {
        buffer.clear();
        return THandOverRead::hrTooLong;
    }
    QDataStream in(buffer);
    // A short read rolls the stream back; the buffer is left untouched for the next chunk.
    in.startTransaction();
    quint32 tag = 0;
    QByteArray text;
    in >> tag >> text;
    if (!in.commitTransaction())
        return THandOverRead::hrIncomplete;
    buffer.clear();
    handOver = {tag, QString::fromUtf8(text)};
    return THandOverRead::hrMessage;
}
