#pragma once

#include "library/widget_settings.h"
#include "platform/preferences.h"
#include "support/ui/fake_widget_services.h"
#include "support/recording_telemetry.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace halvane::test {

// Settings in a temporary home and the widget's services faked.
class WidgetFixture : public ::testing::Test {
protected:
    TempHome home;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    RecordingTelemetry telemetry{*preferences};
    WidgetSettings settings{*preferences, telemetry};
    FakeWidgetServices services;
};

} // namespace halvane::test
