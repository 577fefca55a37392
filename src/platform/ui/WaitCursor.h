// The hourglass for the length of a scope: set when the guard is made, the previous cursor
// back when it goes, on every path, failures included. Guards nest.
#pragma once

#include "platform/ui/UiExport.h"

namespace norva::ui {

class NORVA_UI_EXPORT WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_set = false;
};

} // namespace norva::ui
