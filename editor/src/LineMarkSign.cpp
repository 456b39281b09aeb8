// LineMarkSign: the signs and words for action items and decisions beside their lines.
#include "tavrinol/editor/LineMarkSign.h"

#include <QCoreApplication>

namespace tavrinol {

QString LineMarkSign::shown(LineMark mark)
{
    switch (mark) {
    case LineMark::openAction:
        return QStringLiteral("\u2610"); // BALLOT BOX
    case LineMark::doneAction:
        return QStringLiteral("\u2611"); // BALLOT BOX WITH CHECK
    case LineMark::decision:
        return QStringLiteral("\u25c6"); // BLACK DIAMOND
    case LineMark::none:
        break;
    }
    return {};
}

QString LineMarkSign::spoken(LineMark mark)
{
    switch (mark) {
    case LineMark::openAction:
        return QCoreApplication::translate("LineMarkSign", "open action");
    case LineMark::doneAction:
        return QCoreApplication::translate("LineMarkSign", "done action");
    case LineMark::decision:
        return QCoreApplication::translate("LineMarkSign", "decision");
    case LineMark::none:
        break;
    }
    return {};
}

} // namespace tavrinol
