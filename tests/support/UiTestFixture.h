// The fixture of the UI layer's tests: the offscreen platform, a live Application (which makes
// the QApplication, as when the module runs without a host application) and a recording
// Dialogs service, so that a default error box is recorded instead of blocking the test.
#pragma once

#include "platform/ui/Application.h"
#include "support/QtTestSupport.h"
#include "support/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace norva::test {

// The failure a handler under test raises; its own type shows that the exception handler
// receives the very object that was thrown.
class HandlerFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class UiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useOffscreenPlatform(); }

    // Declared first so that it outlives the Application.
    ScopedRecordingDialogs dialogs;
    std::unique_ptr<norva::ui::Application> app = std::make_unique<norva::ui::Application>();
};

} // namespace norva::test
