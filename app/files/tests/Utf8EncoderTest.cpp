// Tests of Utf8Encoder: the bytes QString::toUtf8() gives, for every kind of unit, at every place
// in and around the runs the encoder takes many units at a time.
#include "Utf8Encoder.h"

#include <QString>
#include <QTest>

#include <string>

using namespace tavrinol;

class Utf8EncoderTest : public QObject {
    Q_OBJECT

private slots:
    void givesTheBytesOfToUtf8_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::newRow("ASCII") << QStringLiteral("a");
        QTest::newRow("two bytes") << QStringLiteral("ü");
        QTest::newRow("three bytes") << QStringLiteral("—");
        QTest::newRow("pair") << QStringLiteral("😀");
        QTest::newRow("lone high surrogate") << QString(QChar(0xD800));
        QTest::newRow("lone low surrogate") << QString(QChar(0xDC00));
        QTest::newRow("high surrogate before ASCII") << QString(QChar(0xDBFF)) + QLatin1Char('x');
        QTest::newRow("U+007F and U+0080") << QString(QChar(0x7F)) + QChar(0x80);
        QTest::newRow("U+FFFF") << QString(QChar(0xFFFF));
    }
    void givesTheBytesOfToUtf8()
    {
        QFETCH(QString, unit);
        // The unit at each place of an ASCII text longer than two of the encoder's runs, so it
        // falls at a run's start, middle and end and in the tail the runs leave.
        for (int at = 0; at <= 40; ++at) {
            const QString text =
                QString(at, QLatin1Char('a')) + unit + QString(40, QLatin1Char('b'));
            const std::u16string_view view(reinterpret_cast<const char16_t *>(text.utf16()),
                                           std::size_t(text.size()));
            const QByteArray bytes = Utf8Encoder::encode(view);
            QCOMPARE(bytes, text.toUtf8());
            QVERIFY(Utf8Encoder::bound(view) >= bytes.size());
        }
    }
};

QTEST_GUILESS_MAIN(Utf8EncoderTest)
#include "Utf8EncoderTest.moc"
