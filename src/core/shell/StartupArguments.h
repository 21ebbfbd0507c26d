#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// Tags of what a second start hands to the running instance.
enum THandOverTag : std::uint32_t { htNone = 0, htUrl = 34049, htFile = 34050 };

struct THandOver
{
    std::uint32_t Tag = htNone; // htNone: only bring the running instance to the front
    QString Text;
};

// The hand-over message a later start sends over the instance channel: the tag and the text's UTF-8 bytes, each
// preceded by its length (Qt's data stream); the answer is one 32-bit number.
QByteArray EncodeHandOver(const THandOver &handOver);
// A file name or an address is far shorter: a longer message is no hand-over.
inline constexpr qsizetype MaxHandOverMessage = 64 * 1024;
enum class THandOverRead { hrIncomplete, hrMessage, hrTooLong };
// Reads the message from what arrived so far: hrIncomplete while more is to come (buffer kept), hrMessage with
// handOver filled (buffer emptied), hrTooLong once buffer passed MaxHandOverMessage (buffer emptied).
THandOverRead DecodeHandOver(QByteArray &buffer, THandOver &handOver);

// A citation file argument: one whose extension, upper-cased, is ".RIS", ".ENW" or none; a lone "-u" never is.
bool IsCitationFileArgument(const QString &argument);

// What a second start with these arguments (after the program name) hands over: a file with htFile, "-d URL"
// (exactly two arguments, the switch case-sensitive) with htUrl, anything else nothing.
THandOver HandOverFor(const QStringList &arguments);

// What a first start does with its own arguments.
struct TStartupRequest
{
    bool RunUpdateScript = false; // "-u" first: the update script runs before the structure check
    QString AddUrl; // "-d URL": a paper from the address once the window is built
    QString ImportFile; // a citation file: imported once the window is built
};
TStartupRequest StartupRequestFor(const QStringList &arguments);
