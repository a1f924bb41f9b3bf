#pragma once
// The document: it holds nothing, and is never read from or written to a file.

#include "app/windows.h"

namespace tavimo {

class CTavimoDoc : public win::Document {
  public:
    bool onNewDocument() override { return win::Document::onNewDocument(); }
    void serialize(bool storing) override { static_cast<void>(storing); }
};

}  // namespace tavimo
