// MessageBoxPrompt: AlertPrompt answered by the user through a QMessageBox.
#include "MessageBoxPrompt.h"

#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace tavrinol {

MessageBoxPrompt::MessageBoxPrompt(QWidget *parent) : parent_(parent) {}

int MessageBoxPrompt::ask(const QString &message, const QString &informativeText,
                          const QStringList &buttons)
{
    QMessageBox box(parent_);
    box.setIcon(QMessageBox::Information);
    box.setText(message);
    box.setInformativeText(informativeText);
    std::vector<QPushButton *> added;
    // Each button is kept in the order of the list, so a position in the vector is also the index
    // that ask() returns.
    for (qsizetype index = 0; index < buttons.size(); ++index) {
        // The roles only decide the platform's placement; the first button acts, the last declines.
        const QMessageBox::ButtonRole role = index == 0 ? QMessageBox::AcceptRole
                                             : index == buttons.size() - 1
                                                 ? QMessageBox::RejectRole
                                                 : QMessageBox::ActionRole;
        added.push_back(box.addButton(buttons.at(index), role));
    }
    // Returning before exec() means no box is shown, and front() and back() below need at least
    // one element. With a single button both name the same one, so Enter and Escape both give 0.
    if (added.empty())
        return -1;
    box.setDefaultButton(added.front());
    box.setEscapeButton(added.back());
    box.exec();
    // The answer is found by comparing pointers, because the value exec() returns is not an index
    // for custom buttons.
    for (std::size_t index = 0; index < added.size(); ++index) {
        if (box.clickedButton() == added[index])
            return static_cast<int>(index);
    }
    return static_cast<int>(added.size()) - 1;
}

} // namespace tavrinol
