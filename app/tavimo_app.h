#pragma once
// The application object: start-up makes the main window with its form and shows it.

#include <memory>

#include "app/main_frame.h"

namespace tavimo {

class CTavimoApp {
  public:
    // Start-up: the main window with its form, shown and with the keyboard on the form.
    void initInstance();

    CMainFrame* mainWindow() const { return frame_.get(); }
    // The one form, once start-up has made it.
    CTavimoView* view() const { return frame_ != nullptr ? frame_->view() : nullptr; }

    // The desktop entry the main window belongs to.
    static constexpr const char* kDesktopFileName = "org.tavimo.Tavimo";

  private:
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace tavimo
