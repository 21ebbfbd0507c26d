/*
 * Reads and edits an INI file line by line, so that an edit changes only the lines it must. Each
 * public call loads the whole file and splits it into TLine records that keep each line's ending.
 * FindSection and FindKey then locate the section and key. A write edits the line list and joins
 * it back for Save. FLock serializes one object's load-modify-save steps. The write-failure
 * handler is shared by all instances and decides whether a failed load or save before a write
 * throws or is only reported.
 */
#include "IniFile.h"

#include "VarnelError.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>

#include <vector>

namespace {

// One physical line: its bytes without the line ending, and the ending itself ("\n", "\r\n" or none).
struct TLine
{
    QByteArray Text;
    QByteArray Ending;
};

// The file as a list of lines. DefaultEnding is the ending of the first terminated line and is
// used for every line a write adds; it stays "\n" when no line is terminated.
struct TParsedIni
{
    std::vector<TLine> Lines;
    QByteArray DefaultEnding = QByteArrayLiteral("\n");
};

TParsedIni SplitLines(const QByteArray &content)
{
    TParsedIni ini;
    bool endingSeen = false;
    qsizetype start = 0;
    // Empty content yields no lines. A file ending in a newline yields no empty trailing line,
    // because the loop stops once start reaches the size.
    while (start < content.size()) {
        qsizetype nl = content.indexOf('\n', start);
        TLine line;
        if (nl < 0) {
            line.Text = content.mid(start);
            start = content.size();
        } else {
            qsizetype end = nl;
            // A '\r' is part of the ending only right before the '\n'. The end > start test keeps
            // the check inside the current line, which also guards an empty first line.
            if (end > start && content.at(end - 1) == '\r')
                --end;
            line.Text = content.mid(start, end - start);
            line.Ending = content.mid(end, nl + 1 - end);
            start = nl + 1;
            if (!endingSeen) {
                ini.DefaultEnding = line.Ending;
                endingSeen = true;
            }
        }
        ini.Lines.push_back(std::move(line));
    }
    // The three-byte prefix that HadBom tests for is cut from the first line, so SectionName and
    // KeyLine see the header or key behind it. Join puts the prefix back only when the original
    // content had it.
    if (!ini.Lines.empty() && ini.Lines.front().Text.startsWith("\xEF\xBB\xBF"))
        ini.Lines.front().Text.remove(0, 3); // restored by Join
    return ini;
}

bool HadBom(const QByteArray &content)
{
    return content.startsWith("\xEF\xBB\xBF");
}

QByteArray Join(const TParsedIni &ini, bool bom)
{
    QByteArray out;
    if (bom)
        out += "\xEF\xBB\xBF";
    for (const TLine &line : ini.Lines)
        out += line.Text + line.Ending;
    return out;
}

// A section header's name, or nothing for any other line.
std::optional<QString> SectionName(const QByteArray &raw)
{
    // Outer blanks are ignored and anything after the first ']' is dropped, so "  [ Proxy ] ;
    // note" names "Proxy". A '[' without a ']' is not a header.
    const QByteArray text = raw.trimmed();
    if (!text.startsWith('['))
        return std::nullopt;
    const qsizetype close = text.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return QString::fromUtf8(text.mid(1, close - 1)).trimmed();
}

struct TKeyLine
{
    QString Key;
    QString Value;
};

std::optional<TKeyLine> KeyLine(const QByteArray &raw)
{
    const QByteArray text = raw.trimmed();
    // Blank lines, ';' and '#' comments, and headers are never key lines.
    if (text.isEmpty() || text.startsWith(';') || text.startsWith('#') || text.startsWith('['))
        return std::nullopt;
    const qsizetype eq = text.indexOf('=');
    // A line without '=', or one that starts with '=' (an empty key), is skipped. Only the first
    // '=' splits the line, so "a=b=c" has the value "b=c".
    if (eq <= 0)
        return std::nullopt;
    TKeyLine line{QString::fromUtf8(text.left(eq)).trimmed(), QString::fromUtf8(text.mid(eq + 1)).trimmed()};
    // Values with outer blanks or outer quotes are written inside one more pair of quotes (EncodeValue).
    if (line.Value.size() >= 2 && line.Value.startsWith(u'"') && line.Value.endsWith(u'"'))
        line.Value = line.Value.mid(1, line.Value.size() - 2);
    return line;
}

// Quotes a value exactly when KeyLine's reading would change it. Outer blanks would be trimmed and
// outer quotes stripped, so a value with a leading space is written inside quotes, and KeyLine
// trims around them and strips them off again. A lone '"' is left bare.
QByteArray EncodeValue(const QString &value)
{
    const bool outerBlank = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool outerQuotes = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"');
    if (outerBlank || outerQuotes)
        return '"' + value.toUtf8() + '"';
    return value.toUtf8();
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line range [First, End) of a section's body, or nothing when the section is absent.
struct TSectionRange
{
    std::size_t First;
    std::size_t End;
};

std::optional<TSectionRange> FindSection(const TParsedIni &ini, const QString &section)
{
    // Returns the first matching header. Its body runs to the next header of any name, or to the
    // end of the file, so End equals First for an empty section.
    for (std::size_t i = 0; i < ini.Lines.size(); ++i) {
        const auto name = SectionName(ini.Lines[i].Text);
        if (!name || !SameName(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < ini.Lines.size() && !SectionName(ini.Lines[end].Text))
            ++end;
        return TSectionRange{i + 1, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const TParsedIni &ini, const TSectionRange &range, const QString &key)
{
    // Only the first matching key within the body counts. KeyLine passes over the comments and
    // blank lines in it.
    for (std::size_t i = range.First; i < range.End; ++i) {
        const auto line = KeyLine(ini.Lines[i].Text);
        if (line && SameName(line->Key, key))
            return i;
    }
    return std::nullopt;
}

} // namespace

TIniFile::TIniFile(QString fileName)
    : FFileName(std::move(fileName))
{
}

// A missing file loads as empty content, which parses to no lines, so reads find nothing and
// writes create the file. A file that exists but cannot be opened throws.
QByteArray TIniFile::Load() const
{
    QFile file(FFileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw EVarnelError(QStringLiteral("Cannot read the settings file %1: %2").arg(FFileName, file.errorString()));
    return file.readAll();
}

namespace {

// This is a function-local static, so one handler serves every TIniFile of the process, and it
// starts out empty.
std::function<void(const QString &)> &WriteFailureHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

} // namespace

void TIniFile::SetWriteFailureHandler(std::function<void(const QString &reason)> handler)
{
    WriteFailureHandler() = std::move(handler);
}

// With a handler, the failure is reported and nothing is returned, so the caller skips its write
// and leaves the file alone. Without a handler, the EVarnelError is rethrown.
std::optional<QByteArray> TIniFile::LoadForWrite() const
{
    try {
        return Load();
    } catch (const EVarnelError &error) {
        if (!WriteFailureHandler())
            throw;
        WriteFailureHandler()(error.Message());
        return std::nullopt;
    }
}

// QSaveFile writes to a temporary file, and commit() renames it over the target. The file is
// replaced only when open, the full write and commit all succeed; a short write counts as a
// failure.
void TIniFile::Save(const QByteArray &content) const
{
    QSaveFile file(FFileName);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return;
    const QString reason = QStringLiteral("Cannot write the settings file %1: %2").arg(FFileName, file.errorString());
    // With a handler, the failure is only reported and Save returns normally.
    if (!WriteFailureHandler())
        throw EVarnelError(reason);
    WriteFailureHandler()(reason);
}

std::optional<QString> TIniFile::Read(const QString &section, const QString &key) const
{
    QByteArray content;
    try {
        // The lock covers only the load. Parsing works on the local copy, so it needs no lock.
        QMutexLocker lock(&FLock);
        content = Load();
    } catch (const EVarnelError &) {
        return std::nullopt; // an unreadable file reads like a missing one: every setting has its default
    }
    const TParsedIni ini = SplitLines(content);
    const auto range = FindSection(ini, section);
    if (!range)
        return std::nullopt;
    const auto at = FindKey(ini, *range, key);
    if (!at)
        return std::nullopt;
    // KeyLine cannot return nothing here, because FindKey matched this line through it.
    return KeyLine(ini.Lines[*at].Text)->Value;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return Read(section, key).value_or(defaultValue);
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return Read(section, key).has_value();
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // This is checked before anything is loaded, because a line break would end the key's line
    // early and leave the rest as a separate line.
    if (value.contains(u'\n') || value.contains(u'\r'))
        throw EVarnelError(QStringLiteral("The setting %1 of [%2] cannot hold a line break").arg(key, section));

    // The lock is held from the load to Save, so two writes from this object cannot lose each
    // other's change.
    QMutexLocker lock(&FLock);
    const std::optional<QByteArray> loaded = LoadForWrite();
    if (!loaded)
        return;
    const QByteArray &content = *loaded;
    TParsedIni ini = SplitLines(content);
    // Every line this write adds uses the file's own line ending.
    const QByteArray &eol = ini.DefaultEnding;

    if (const auto range = FindSection(ini, section)) {
        if (const auto at = FindKey(ini, *range, key)) {
            // Keep the key as it was spelled and any indentation before it.
            QByteArray &text = ini.Lines[*at].Text;
            // KeyLine matched this line, so it holds an '='. Everything up to and including the
            // first '=' is kept, and only the text after it is replaced.
            text = text.left(text.indexOf('=') + 1) + EncodeValue(value);
        } else {
            // A new key goes after the section's last non-blank line, so the blank lines that
            // separate it from the next section stay below it. For the lines "[A]", "x=1", "",
            // "[B]", the body spans indices 1 to 3. insertAt backs from 3 to 2, so the new key
            // lands between x=1 and the blank line.
            std::size_t insertAt = range->End;
            while (insertAt > range->First && ini.Lines[insertAt - 1].Text.trimmed().isEmpty())
                --insertAt;
            // If the line before the insertion is a final line with no ending, it gets one;
            // otherwise the new key would join it on one line.
            if (insertAt > 0 && ini.Lines[insertAt - 1].Ending.isEmpty())
                ini.Lines[insertAt - 1].Ending = eol;
            ini.Lines.insert(ini.Lines.begin() + std::ptrdiff_t(insertAt), TLine{key.toUtf8() + '=' + EncodeValue(value), eol});
        }
    } else {
        // A missing section is appended at the end of the file, after a blank line unless the file
        // already ends with one. An empty file gets the header as its first line.
        if (!ini.Lines.empty()) {
            if (ini.Lines.back().Ending.isEmpty())
                ini.Lines.back().Ending = eol;
            if (!ini.Lines.back().Text.trimmed().isEmpty())
                ini.Lines.push_back(TLine{{}, eol});
        }
        // The header and key are written in the caller's spelling.
        ini.Lines.push_back(TLine{'[' + section.toUtf8() + ']', eol});
        ini.Lines.push_back(TLine{key.toUtf8() + '=' + EncodeValue(value), eol});
    }
    // The prefix is written back only when the loaded content began with it.
    Save(Join(ini, HadBom(content)));
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    QMutexLocker lock(&FLock);
    const std::optional<QByteArray> loaded = LoadForWrite();
    if (!loaded)
        return;
    const QByteArray &content = *loaded;
    TParsedIni ini = SplitLines(content);
    const auto range = FindSection(ini, section);
    if (!range)
        return;
    const auto at = FindKey(ini, *range, key);
    if (!at)
        return;
    // Only the first matching line is erased, so a later duplicate of the key in the same section
    // then becomes the one Read finds. Nothing is saved when the section or key is absent.
    ini.Lines.erase(ini.Lines.begin() + std::ptrdiff_t(*at));
    Save(Join(ini, HadBom(content)));
}

QList<std::pair<QString, QString>> TIniFile::ReadSection(const QString &section) const
{
    QByteArray content;
    try {
        QMutexLocker lock(&FLock);
        content = Load();
    } catch (const EVarnelError &) {
        // An unreadable file reads as an empty section.
        return {};
    }
    const TParsedIni ini = SplitLines(content);
    QList<std::pair<QString, QString>> keys;
    // Unlike Read, this returns every key line of the body, duplicates included, each with
    // KeyLine's quote stripping applied.
    if (const auto range = FindSection(ini, section))
        for (std::size_t i = range->First; i < range->End; ++i)
            if (const auto line = KeyLine(ini.Lines[i].Text))
                keys.append({line->Key, line->Value});
    return keys;
}

void TIniFile::ReplaceSection(const QString &section, const QList<std::pair<QString, QString>> &keys)
{
    // All values are checked before the file is loaded, so one bad pair leaves the file untouched.
    for (const auto &[key, value] : keys)
        if (value.contains(u'\n') || value.contains(u'\r'))
            throw EVarnelError(QStringLiteral("The setting %1 of [%2] cannot hold a line break").arg(key, section));
    QMutexLocker lock(&FLock);
    const std::optional<QByteArray> loaded = LoadForWrite();
    if (!loaded)
        return;
    const QByteArray &content = *loaded;
    TParsedIni ini = SplitLines(content);
    const QByteArray eol = ini.DefaultEnding;
    // By default the section goes at the end of the file.
    std::size_t at = ini.Lines.size();
    if (const auto range = FindSection(ini, section)) {
        // The header and the body up to its trailing blank lines, which keep separating the next section.
        std::size_t end = range->End;
        while (end > range->First && ini.Lines[end - 1].Text.trimmed().isEmpty())
            --end;
        // at is the header's index. The erase removes the header and body but leaves the trailing
        // blank lines, and the new lines are inserted at that index. Only the first section of
        // this name is replaced; a later duplicate stays.
        at = range->First - 1;
        ini.Lines.erase(ini.Lines.begin() + std::ptrdiff_t(at), ini.Lines.begin() + std::ptrdiff_t(end));
    } else if (!keys.isEmpty() && !ini.Lines.empty()) {
        if (ini.Lines.back().Ending.isEmpty())
            ini.Lines.back().Ending = eol;
        if (!ini.Lines.back().Text.trimmed().isEmpty()) {
            ini.Lines.push_back(TLine{{}, eol});
        }
        at = ini.Lines.size();
    }
    if (!keys.isEmpty()) {
        // The header uses the caller's spelling even when the old header differed in letter case.
        // Keys are written in the given order, duplicates included.
        std::vector<TLine> lines{TLine{'[' + section.toUtf8() + ']', eol}};
        for (const auto &[key, value] : keys)
            lines.push_back(TLine{key.toUtf8() + '=' + EncodeValue(value), eol});
        ini.Lines.insert(ini.Lines.begin() + std::ptrdiff_t(at), lines.begin(), lines.end());
    }
    Save(Join(ini, HadBom(content)));
}
