// StrictUtf8: decodes bytes that must be UTF-8 text, refusing anything else.
#include "StrictUtf8.h"

#include <QStringDecoder>

namespace tavrinol {

std::optional<QString> StrictUtf8::decode(const QByteArray &bytes)
{
    // Stateless: the bytes are the whole text, so a sequence cut off at the end is an error too,
    // not held back for more input.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace tavrinol
