#pragma once
// The main window: the form above, the menu bar at the bottom ("메뉴" left, "About" right), the
// accelerators of resource set 128.

#include "app/windows.h"

namespace tavimo {

class CMainFrame : public win::FrameWindow {
  protected:
    int onCreate(int resourceSet) override;
};

}  // namespace tavimo
