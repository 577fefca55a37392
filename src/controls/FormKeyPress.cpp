// Enter handed to a window's FormKeyPress.
#include "controls/FormKeyPress.h"

#include "platform/ui/Form.h"

namespace norva::controls {

bool enterThroughFormKeyPress(const QKeyEvent *event,
                              const std::function<void(QChar &)> &formKeyPress)
{
    if (!norva::ui::Form::isEnterKey(event))
        return false;
    QChar key(13);
    formKeyPress(key);
    return key.isNull();
}

} // namespace norva::controls
