#pragma once

#include <QByteArray>
#include <QProcess>

#include <memory>

namespace halvane::test {

// An X display of the test's own: an `Xvfb` on a free display number,
// optionally with the `openbox` window manager, both ended with the object.
// A missing program fails the test that asked for it.
class VirtualXDisplay {
public:
    VirtualXDisplay();
    ~VirtualXDisplay();
    VirtualXDisplay(const VirtualXDisplay&) = delete;
    VirtualXDisplay& operator=(const VirtualXDisplay&) = delete;

    // ":N", empty when the server did not start.
    QByteArray name() const { return m_name; }
    // Starts openbox on the display; true once it manages it.
    bool startWindowManager();

private:
    QProcess m_server;
    QProcess m_manager;
    QByteArray m_name;
};

} // namespace halvane::test
