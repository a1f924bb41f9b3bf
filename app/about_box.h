#pragma once
// The About box, template 100: icon, version, web address and the disclaimer, closed by OK.

#include "win/window.h"

namespace tavimo {

class CAboutBox : public win::Dialog {
  public:
    explicit CAboutBox(QWidget* parent = nullptr);
};

}  // namespace tavimo
