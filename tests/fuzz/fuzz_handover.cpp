// The hand-over message a later start sends to the running instance, read as it arrives in pieces.
#include "FuzzSupport.h"
#include "shell/StartupArguments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::StartApplication();
    const QByteArray input = Fuzz::Bytes(data, size);
    // The first byte chooses where the pieces are cut, the rest is what arrives.
    const qsizetype step = input.isEmpty() ? 1 : 1 + quint8(input[0]) % 17;
    QByteArray buffer;
    QByteArray consumed;
    for (qsizetype at = 1; at < input.size(); at += step) {
        const QByteArray piece = input.mid(at, step);
        buffer += piece;
        consumed += piece;
        THandOver handOver;
        switch (DecodeHandOver(buffer, handOver)) {
        case THandOverRead::hrIncomplete:
            if (buffer.size() > MaxHandOverMessage)
                __builtin_trap();
            break;
        case THandOverRead::hrTooLong:
            if (!buffer.isEmpty())
                __builtin_trap();
            consumed.clear();
            break;
        case THandOverRead::hrMessage:
            // What was read begins as a later start writes it: the tag (the text may have held bytes that are
            // no UTF-8 and be written back otherwise).
            if (!buffer.isEmpty() || !consumed.startsWith(EncodeHandOver(handOver).left(4)))
                __builtin_trap();
            consumed.clear();
            break;
        }
    }
    return 0;
}
