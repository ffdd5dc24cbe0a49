#pragma once

#include <QString>

namespace dac {
class DacError;
}

// The message of a data-access error as the user reads it: the layer's own English wording gets a
// Portuguese lead-in, and the server's own message (which may be in any language) follows as it is.
QString userMessage(const dac::DacError &error);
