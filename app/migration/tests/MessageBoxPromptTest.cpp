// Tests of the message-box alert: the texts and buttons it shows and which answer each key gives.
#include "MessageBoxPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using tavrinol::MessageBoxPrompt;

class MessageBoxPromptTest : public QObject {
    Q_OBJECT

private slots:
    void answersByKey_data();
    void answersByKey();
};

void MessageBoxPromptTest::answersByKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");

    QTest::newRow("Return takes the first button") << int(Qt::Key_Return) << 0;
    QTest::newRow("Escape takes the last button") << int(Qt::Key_Escape) << 1;
}

void MessageBoxPromptTest::answersByKey()
{
    QFETCH(int, key);
    QFETCH(int, answer);

    QString text;
    QString informative;
    QStringList buttons;
    // The alert is modal: look at it and answer it from inside its own event loop.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        informative = box->informativeText();
        for (QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        QTest::keyClick(box, Qt::Key(key));
    });
    MessageBoxPrompt prompt;
    QCOMPARE(prompt.ask(QStringLiteral("Saved"), QStringLiteral("It is at /tmp/a.md."),
                        {QStringLiteral("Open It"), QStringLiteral("Later")}),
             answer);
    QCOMPARE(text, QStringLiteral("Saved"));
    QCOMPARE(informative, QStringLiteral("It is at /tmp/a.md."));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Later", "Open It"}));
}

QTEST_MAIN(MessageBoxPromptTest)
#include "MessageBoxPromptTest.moc"
