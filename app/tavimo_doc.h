#pragma once
// The document: it holds nothing, and is never read from or written to a file. All working
// state lives in the form.

namespace tavimo {

class CTavimoDoc {};

}  // namespace tavimo
