// WordsLine: the text of one long line for the long-line benchmarks.
#pragma once

#include <QString>

/// \a length units of words, so that the line breaker and the shaper see ordinary text.
inline QString wordsLine(qsizetype length)
{
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += QStringLiteral("word ");
    text.truncate(length);
    return text;
}
