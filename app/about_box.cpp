#include "app/about_box.h"

#include "res/resources.h"

namespace tavimo {

CAboutBox::CAboutBox(QWidget* parent) : win::Dialog(*res::dialogTemplate(res::kAboutBox), parent) {}

}  // namespace tavimo
