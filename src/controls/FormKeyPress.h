// The Enter key of the module's base windows that run a FormKeyPress handler (the list windows'
// TF_Single_Form5 and the report forms' TF_Print_Form).
#pragma once

#include <QChar>

#include <functional>

class QKeyEvent;

namespace norva::controls {

// For Return or the keypad's Enter, calls formKeyPress with the character 13 and answers whether
// the handler swallowed the key (set it to 0); any other key is left alone (false).
bool enterThroughFormKeyPress(const QKeyEvent *event,
                              const std::function<void(QChar &)> &formKeyPress);

} // namespace norva::controls
