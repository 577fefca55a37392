// The silent abort: a handler that must end early without a word throws Abort. The dispatch
// drops it (no message, no exception handler), so it is how a click that must be ignored ends.
#pragma once

#include "platform/ui/UiExport.h"

#include <exception>

namespace norva::ui {

class NORVA_UI_EXPORT Abort : public std::exception
{
public:
    const char *what() const noexcept override;
};

} // namespace norva::ui
