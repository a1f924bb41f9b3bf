#include "app/about_box.h"

#include "res/resources.h"

namespace tavimo {

CAboutBox::CAboutBox(QWidget* parent) : win::Dialog(*res::dialogTemplate(res::kAboutBox), parent) {}

void CAboutBox::onInitDialog() {
    win::Dialog::onInitDialog();
    if (QWidget* ok = control(win::kIdOk))
        ok->setFocus();
}

}  // namespace tavimo
