#include "ui/main/menu_item.h"

#include <QAction>
#include <QMenu>
#include <QString>

namespace kelvo {

QAction* AddMenuItem(QMenu* menu, const char* name, const char* caption, const char* hint) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setStatusTip(QString());  // menu hints are kept but nothing displays them
    action->setToolTip(QString::fromUtf8(hint));
    return action;
}

}  // namespace kelvo
