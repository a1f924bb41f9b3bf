#include "app/about_box.h"

#include <QLabel>

#include "res/resources.h"

namespace tavimo {

CAboutBox::CAboutBox(QWidget* parent) : win::Dialog(*res::dialogTemplate(res::kAboutBox), parent) {
    // The version line stands centred under the icon. Its rectangle's centre is a little right
    // of the icon's; the handheld's face filled the rectangle from its left edge so that the
    // text's centre fell under the icon, which a narrower face does not.
    auto* icon = findChild<QLabel*>(QStringLiteral("control_%1").arg(res::kAboutIcon));
    auto* version = findChild<QLabel*>(QStringLiteral("control_%1").arg(res::kAboutVersion));
    if (icon != nullptr && version != nullptr) {
        QRect line = version->geometry();
        line.moveCenter(QPoint(icon->geometry().center().x(), line.center().y()));
        version->setGeometry(line);
    }
}

}  // namespace tavimo
