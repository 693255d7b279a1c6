/*
 * Keeps the widget's preferences in a QSettings store and the shop theme in a member that is not
 * written there. Getters read through stored, which falls back to the key's default, and the
 * preference setters go through store, which writes and signals only on a real change. Changing
 * the shop theme or its shortcut also emits the general changed signal and sends a telemetry
 * event.
 */
#include "library/widget_settings.h"

#include "platform/telemetry.h"
#include "model/shop_theme.h"

#include <QSettings>

namespace halvane {

// A stored preference: its key and the value read when nothing is stored.
struct SettingKey {
    const char* name;
    // Its type matters as much as its value: stored converts whatever it reads to this type.
    QVariant defaultValue;
};

namespace {

const QString kClassic = QStringLiteral("classic");

// Any text but "classic" counts as seasonal, an unknown or empty one included.
bool isSeasonal(const QString& themeRaw)
{
    return themeRaw != kClassic;
}

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Preference keys and their defaults.
static const struct {
    // The key texts are the names under which values are saved. Renaming one leaves the user's
    // saved value behind and the default takes its place.
    SettingKey sourcePref{"sd.sourcePref", QString::fromUtf8("自动检测（推荐）")};
    SettingKey theme{"sd.theme", QString::fromUtf8("专辑卡")};
    SettingKey eqStyle{"sd.eqStyle", QString::fromUtf8("红黄绿 MP3 波形")};
    SettingKey size{"sd.size", QStringLiteral("M")};
    SettingKey layer{"sd.layer", QString::fromUtf8("窗口置顶")};
    SettingKey finish{"sd.finish", QString::fromUtf8("纯净高清")};
    SettingKey backdrop{"sd.backdrop", QString::fromUtf8("纯透明悬浮")};
    SettingKey flipSound{"sd.flipSound", true};
    SettingKey flipVolume{"sd.flipVolume", 0.78};
    SettingKey seasonalShortcut{"sd.showSeasonalThemeShortcut", true};
    // The decimal point makes this default a double. A plain 16 would be an int, and stored values
    // would then be read as whole numbers.
    SettingKey cornerRadius{"sd.cornerRadius", 16.0};
    SettingKey ambientGlow{"sd.ambientGlow", true};
    SettingKey labsMultiPlatform{"sd.labsMultiPlatform", false};
    SettingKey userEnabledWidget{"sd.userEnabledWidget", false};
    SettingKey windowX{"sd.windowX", -1.0};
    SettingKey windowY{"sd.windowY", -1.0};
} kKeys;

WidgetSettings::WidgetSettings(QSettings& preferences, Telemetry& telemetry, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_telemetry(telemetry)
{
}

WidgetSettings::~WidgetSettings() = default;

QVariant WidgetSettings::stored(const SettingKey& key) const
{
    const QVariant value = m_preferences.value(QString::fromLatin1(key.name));
    // Covers both a key that was never written and a stored value whose type cannot become the
    // default's type.
    if (!value.isValid() || !value.canConvert(key.defaultValue.metaType()))
        return key.defaultValue;
    QVariant converted = value;
    // Some QSettings formats, such as INI files, give values back as text, so "true" has to become
    // a bool and "0.5" a double before store can compare them.
    converted.convert(key.defaultValue.metaType());
    return converted;
}

void WidgetSettings::store(const SettingKey& key, const QVariant& value, void (WidgetSettings::*notify)())
{
    // Compares with the effective value, default included. Setting a preference to its default
    // while nothing is stored therefore writes nothing and emits nothing.
    if (stored(key) == value)
        return;
    m_preferences.setValue(QString::fromLatin1(key.name), value);
    // Writes the change out now instead of leaving it to the event loop.
    m_preferences.sync();
    // Emitted after the write, so a slot that calls the getter already sees the new value.
    Q_EMIT(this->*notify)();
}

// These getters keep no copy: each call reads the store again, so a change made through the same
// QSettings object is seen at the next call.
QString WidgetSettings::sourcePrefRaw() const { return stored(kKeys.sourcePref).toString(); }
QString WidgetSettings::themeRaw() const { return stored(kKeys.theme).toString(); }
QString WidgetSettings::eqStyleRaw() const { return stored(kKeys.eqStyle).toString(); }
QString WidgetSettings::sizeRaw() const { return stored(kKeys.size).toString(); }
QString WidgetSettings::layerRaw() const { return stored(kKeys.layer).toString(); }
QString WidgetSettings::finishRaw() const { return stored(kKeys.finish).toString(); }
QString WidgetSettings::backdropRaw() const { return stored(kKeys.backdrop).toString(); }
bool WidgetSettings::enableFlipSound() const { return stored(kKeys.flipSound).toBool(); }
double WidgetSettings::flipSoundVolume() const { return stored(kKeys.flipVolume).toDouble(); }
bool WidgetSettings::showSeasonalThemeShortcut() const { return stored(kKeys.seasonalShortcut).toBool(); }
double WidgetSettings::cornerRadius() const { return stored(kKeys.cornerRadius).toDouble(); }
bool WidgetSettings::enableAmbientGlow() const { return stored(kKeys.ambientGlow).toBool(); }
bool WidgetSettings::enableLabsMultiPlatform() const { return stored(kKeys.labsMultiPlatform).toBool(); }
bool WidgetSettings::hasUserEnabledWidget() const { return stored(kKeys.userEnabledWidget).toBool(); }
double WidgetSettings::windowX() const { return stored(kKeys.windowX).toDouble(); }
double WidgetSettings::windowY() const { return stored(kKeys.windowY).toDouble(); }

// Each setter must name the same key as its getter, together with that property's own signal. The
// argument has the type of the key's default, so that the comparison in store is between like
// values.
void WidgetSettings::setSourcePrefRaw(const QString& v) { store(kKeys.sourcePref, v, &WidgetSettings::sourcePrefRawChanged); }
void WidgetSettings::setThemeRaw(const QString& v) { store(kKeys.theme, v, &WidgetSettings::themeRawChanged); }
void WidgetSettings::setEqStyleRaw(const QString& v) { store(kKeys.eqStyle, v, &WidgetSettings::eqStyleRawChanged); }
void WidgetSettings::setSizeRaw(const QString& v) { store(kKeys.size, v, &WidgetSettings::sizeRawChanged); }
void WidgetSettings::setLayerRaw(const QString& v) { store(kKeys.layer, v, &WidgetSettings::layerRawChanged); }
void WidgetSettings::setFinishRaw(const QString& v) { store(kKeys.finish, v, &WidgetSettings::finishRawChanged); }
void WidgetSettings::setBackdropRaw(const QString& v) { store(kKeys.backdrop, v, &WidgetSettings::backdropRawChanged); }
void WidgetSettings::setEnableFlipSound(bool v) { store(kKeys.flipSound, v, &WidgetSettings::enableFlipSoundChanged); }
void WidgetSettings::setFlipSoundVolume(double v) { store(kKeys.flipVolume, v, &WidgetSettings::flipSoundVolumeChanged); }
void WidgetSettings::setCornerRadius(double v) { store(kKeys.cornerRadius, v, &WidgetSettings::cornerRadiusChanged); }
void WidgetSettings::setEnableAmbientGlow(bool v) { store(kKeys.ambientGlow, v, &WidgetSettings::enableAmbientGlowChanged); }
void WidgetSettings::setEnableLabsMultiPlatform(bool v) { store(kKeys.labsMultiPlatform, v, &WidgetSettings::enableLabsMultiPlatformChanged); }
void WidgetSettings::setHasUserEnabledWidget(bool v) { store(kKeys.userEnabledWidget, v, &WidgetSettings::hasUserEnabledWidgetChanged); }
void WidgetSettings::setWindowX(double v) { store(kKeys.windowX, v, &WidgetSettings::windowXChanged); }
void WidgetSettings::setWindowY(double v) { store(kKeys.windowY, v, &WidgetSettings::windowYChanged); }

// Held in memory only. Setting the same text again emits nothing.
void WidgetSettings::setShopThemeRaw(const QString& value)
{
    if (m_shopThemeRaw == value)
        return;
    m_shopThemeRaw = value;
    Q_EMIT shopThemeRawChanged();
}

void WidgetSettings::setShopTheme(ShopTheme theme)
{
    const QString raw = rawValue(theme);
    setShopThemeRaw(raw);
    // Emitted, like the telemetry event below, even when the theme was already set; only
    // shopThemeRawChanged depends on a real change.
    Q_EMIT changed();
    m_telemetry.send(QStringLiteral("shopThemeChanged"),
                     {{QStringLiteral("theme"), raw}, {QStringLiteral("isSeasonal"), flagText(isSeasonal(raw))}});
}

void WidgetSettings::setSeasonalThemeShortcut(bool enabled)
{
    store(kKeys.seasonalShortcut, enabled, &WidgetSettings::showSeasonalThemeShortcutChanged);
    const auto current = enumFromRaw<ShopTheme>(m_shopThemeRaw);
    // Switching the shortcut off also takes a known seasonal theme back to classic. A text that
    // names no theme is left alone.
    if (!enabled && current && *current != ShopTheme::classic)
        setShopThemeRaw(kClassic);
    // Comes after both updates, so listeners find the shortcut and the theme in their final state.
    Q_EMIT changed();
    m_telemetry.send(QStringLiteral("seasonalThemeShortcutToggled"), {{QStringLiteral("enabled"), flagText(enabled)}});
}

void WidgetSettings::reportThemeSessionOnce()
{
    if (m_didReportThemeSession)
        return;
    // The flag belongs to this object and is never reset here, so later calls send nothing.
    m_didReportThemeSession = true;
    // A text that names no theme is reported as classic, and so as not seasonal, although
    // isSeasonal on the raw text would say otherwise.
    const QString raw = rawValue(enumFromRaw<ShopTheme>(m_shopThemeRaw).value_or(ShopTheme::classic));
    m_telemetry.send(QStringLiteral("shopThemeActive"),
                     {{QStringLiteral("theme"), raw},
                      {QStringLiteral("isSeasonal"), flagText(isSeasonal(raw))},
                      {QStringLiteral("shortcutEnabled"), flagText(showSeasonalThemeShortcut())}});
}

} // namespace halvane
