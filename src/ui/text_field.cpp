// Placeholder: replaced when this subsystem is built.
#include "ui/text_field.h"

namespace quazmir {
std::string ReadTextField(int16_t, int16_t, int16_t) { return {}; }
}  // namespace quazmir
