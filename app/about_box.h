#pragma once
// The About box, template 100: icon, version, web address and the disclaimer.

#include "app/windows.h"

namespace tavimo {

class CAboutBox : public win::Dialog {
  public:
    explicit CAboutBox(QWidget* parent = nullptr);

  protected:
    void onInitDialog() override;
};

}  // namespace tavimo
