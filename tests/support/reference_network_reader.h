#pragma once
// The network file's reader as it was before it wrote straight into a network's tables: it
// reads into plain data, many small texts, a record split into fields and checked field by
// field. The reader in catalogue/ must give exactly the same data and the same faults; the
// equivalence test holds the two side by side.

#include <string_view>

#include "catalogue/network_file.h"

namespace tavimo::testing {

NetworkReading referenceReadNetwork(std::string_view bytes,
                                    BuiltInRunCode builtInRunCode = nullptr);

}  // namespace tavimo::testing
