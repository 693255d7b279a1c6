#pragma once

#include "app/settings_view.h"

#include <QWidget>

namespace halvane {

// The settings window "Halvane 系统设置": titled and closable only, sized to
// its view. Closing hides it; it is shown again with its state.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(SettingsView::Dependencies dependencies, QWidget* parent = nullptr);

    SettingsView& view() const { return *m_view; }

    // Brings the window to the front with focus, centred on its screen the
    // first time.
    void present();

private:
    SettingsView* m_view = nullptr;
    bool m_placed = false;
};

} // namespace halvane
