#pragma once
// The application object: start-up, the About command and the new-document command.

#include "app/windows.h"

namespace tavimo {

class CTavimoView;

class CTavimoApp : public win::Application {
  public:
    CTavimoApp();

    bool initInstance() override;

    // The one form, once start-up has made it.
    CTavimoView* view() const;

    // The desktop entry the main window belongs to.
    static constexpr const char* kDesktopFileName = "org.tavimo.Tavimo";

  private:
    void onAppAbout();

    std::u16string settingsKey_;
};

}  // namespace tavimo
