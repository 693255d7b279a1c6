/*
 * Puts preferences behind Qt properties, so that views can bind to them while C++ code uses typed
 * accessors. The private helpers work on a `SettingKey` and a `QVariant`, which lets one pair
 * serve text, switches and numbers alike. The shop theme's text and the flag for its session
 * report are held in the object itself. The shop theme and the seasonal shortcut are read-only as
 * properties: they change through plain methods that are neither slots nor invokable, so QML can
 * watch them but not set them.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace halvane {

// Forward declarations are enough here: the classes and the struct appear only by reference, and a
// scoped enum without a stated base has `int` underneath, so it can be passed by value before its
// cases are known.
class Telemetry;
enum class ShopTheme;
struct SettingKey;

// The user's preferences. Stored properties live in the preferences store
// under their "sd." keys, are read on every access and written at once;
// enumeration settings hold the case's raw text. Each property has its own
// change signal; `changed()` is the explicit announcement that only the
// shop-theme operations make.
class WidgetSettings final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString sourcePrefRaw READ sourcePrefRaw WRITE setSourcePrefRaw NOTIFY sourcePrefRawChanged)
    Q_PROPERTY(QString themeRaw READ themeRaw WRITE setThemeRaw NOTIFY themeRawChanged)
    Q_PROPERTY(QString eqStyleRaw READ eqStyleRaw WRITE setEqStyleRaw NOTIFY eqStyleRawChanged)
    Q_PROPERTY(QString sizeRaw READ sizeRaw WRITE setSizeRaw NOTIFY sizeRawChanged)
    Q_PROPERTY(QString layerRaw READ layerRaw WRITE setLayerRaw NOTIFY layerRawChanged)
    Q_PROPERTY(QString finishRaw READ finishRaw WRITE setFinishRaw NOTIFY finishRawChanged)
    Q_PROPERTY(QString backdropRaw READ backdropRaw WRITE setBackdropRaw NOTIFY backdropRawChanged)
    Q_PROPERTY(bool enableFlipSound READ enableFlipSound WRITE setEnableFlipSound NOTIFY enableFlipSoundChanged)
    Q_PROPERTY(double flipSoundVolume READ flipSoundVolume WRITE setFlipSoundVolume NOTIFY flipSoundVolumeChanged)
    Q_PROPERTY(QString shopThemeRaw READ shopThemeRaw NOTIFY shopThemeRawChanged)
    Q_PROPERTY(bool showSeasonalThemeShortcut READ showSeasonalThemeShortcut NOTIFY showSeasonalThemeShortcutChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(bool enableAmbientGlow READ enableAmbientGlow WRITE setEnableAmbientGlow NOTIFY enableAmbientGlowChanged)
    Q_PROPERTY(bool enableLabsMultiPlatform READ enableLabsMultiPlatform WRITE setEnableLabsMultiPlatform NOTIFY enableLabsMultiPlatformChanged)
    Q_PROPERTY(bool hasUserEnabledWidget READ hasUserEnabledWidget WRITE setHasUserEnabledWidget NOTIFY hasUserEnabledWidgetChanged)
    Q_PROPERTY(double windowX READ windowX WRITE setWindowX NOTIFY windowXChanged)
    Q_PROPERTY(double windowY READ windowY WRITE setWindowY NOTIFY windowYChanged)

public:
    // On the given store (not owned) and telemetry client.
    WidgetSettings(QSettings& preferences, Telemetry& telemetry, QObject* parent = nullptr);
    ~WidgetSettings() override;

    QString sourcePrefRaw() const;
    QString themeRaw() const;
    QString eqStyleRaw() const;
    QString sizeRaw() const;
    QString layerRaw() const;
    QString finishRaw() const;
    QString backdropRaw() const;
    bool enableFlipSound() const;
    double flipSoundVolume() const;
    // Answered from the member, so reading it does not touch the preferences store.
    QString shopThemeRaw() const { return m_shopThemeRaw; }
    bool showSeasonalThemeShortcut() const;
    // Not a property and without a signal: a caller has to ask, a binding cannot follow it.
    bool didReportThemeSession() const { return m_didReportThemeSession; }
    double cornerRadius() const;
    bool enableAmbientGlow() const;
    bool enableLabsMultiPlatform() const;
    bool hasUserEnabledWidget() const;
    double windowX() const;
    double windowY() const;

    // The raw setters take any text; the type does not hold a caller to the cases of an
    // enumeration.
    void setSourcePrefRaw(const QString& value);
    void setThemeRaw(const QString& value);
    void setEqStyleRaw(const QString& value);
    void setSizeRaw(const QString& value);
    void setLayerRaw(const QString& value);
    void setFinishRaw(const QString& value);
    void setBackdropRaw(const QString& value);
    void setEnableFlipSound(bool value);
    void setFlipSoundVolume(double value);
    void setCornerRadius(double value);
    void setEnableAmbientGlow(bool value);
    void setEnableLabsMultiPlatform(bool value);
    void setHasUserEnabledWidget(bool value);
    // The position is two separate properties, so a move takes two writes, and a listener to the
    // first signal can still read the old y beside the new x.
    void setWindowX(double value);
    void setWindowY(double value);

    // Switches the record shop's skin and reports it.
    void setShopTheme(ShopTheme theme);
    // Shows or hides the seasonal theme button; hiding it leaves a seasonal skin.
    void setSeasonalThemeShortcut(bool enabled);
    // Reports the shop theme in use, once per run.
    void reportThemeSessionOnce();

Q_SIGNALS:
    // No property names this as its NOTIFY signal, so bindings do not react to it; a listener must
    // connect to it explicitly.
    void changed();
    void sourcePrefRawChanged();
    void themeRawChanged();
    void eqStyleRawChanged();
    void sizeRawChanged();
    void layerRawChanged();
    void finishRawChanged();
    void backdropRawChanged();
    void enableFlipSoundChanged();
    void flipSoundVolumeChanged();
    void shopThemeRawChanged();
    void showSeasonalThemeShortcutChanged();
    void cornerRadiusChanged();
    void enableAmbientGlowChanged();
    void enableLabsMultiPlatformChanged();
    void hasUserEnabledWidgetChanged();
    void windowXChanged();
    void windowYChanged();

private:
    QVariant stored(const SettingKey& key) const;
    // `notify` points to a member function such as `&WidgetSettings::themeRawChanged`; Qt signals
    // are ordinary member functions, so the caller can choose the signal by argument.
    void store(const SettingKey& key, const QVariant& value, void (WidgetSettings::*notify)());
    void setShopThemeRaw(const QString& value);

    // Held by reference, so both the store and the telemetry client must outlive this object.
    QSettings& m_preferences;
    Telemetry& m_telemetry;
    QString m_shopThemeRaw = QStringLiteral("classic");
    // Kept in memory only, so a new object starts with the report not yet made.
    bool m_didReportThemeSession = false;
};

} // namespace halvane
